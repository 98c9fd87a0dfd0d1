// What a window costs on this machine before any game runs in it: the floor under the idle
// title's CPU figure in scripts/run-bench.
//
//   hf_window_floor [--seconds S] [--show] [--size WxH]
//
// Opens an SDL window as the game does and runs the desktop loop's skeleton at the game's 60
// frames a second: it sleeps on the X connection until the next frame is due (WindowEventWait),
// pumps SDL's events when they are due, and nothing else. With --show, each frame also writes the
// rectangles the idle title redraws (its four wobbling buttons, about 21,000 pixels, with plain
// stores, no drawing) into the window's shared image and puts them (X11ShmPresenter), as the
// game's frames do. So the figure is what any program pays here to wake 60 times a second, and to
// show that much of a window each time; the game's own work is what it spends above it.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/WindowEventWait.h"
#include "engine/backends/sdl/X11ShmPresenter.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: hf_window_floor [--seconds S] [--show] [--size WxH]\n");
  return 2;
}

// The idle title's redrawn rectangles at 720x1280: the heart's and the coins' "+" buttons, the
// settings button and the game-pad button.
const engine::RasterClip kTitleAreas[] = {
    {408, 16, 464, 72}, {640, 16, 704, 72}, {616, 88, 704, 160}, {32, 104, 120, 192}};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  bool show = false;
  int width = 720, height = 1280;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--show") {
      show = true;
    } else if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return Usage();
    } else {
      return Usage();
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "hf_window_floor: no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
  if (window == nullptr) {
    std::fprintf(stderr, "hf_window_floor: no window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // SDL starts with text input on; the game turns it off until a text field opens.
  SDL_StopTextInput();
  std::unique_ptr<engine::X11ShmPresenter> presenter;
  std::vector<engine::RasterClip> areas;
  if (show) {
    std::string why;
    presenter = engine::X11ShmPresenter::create(window, why);
    bool ok = false;
    if (!presenter || (presenter->resize(width, height, ok), !ok)) {
      std::fprintf(stderr, "hf_window_floor: no shared image: %s\n", why.c_str());
      return 1;
    }
    // The whole window once, as the game's first frame.
    areas.push_back(engine::RasterClip{0, 0, width, height});
    presenter->put(areas);
    areas.clear();
    for (const engine::RasterClip& area : kTitleAreas) {
      if (area.x1 <= width && area.y1 <= height) areas.push_back(area);
    }
  }
  engine::WindowEventWait wait(window);
  const double step = 1.0 / 60.0;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  uint32_t frame = 0;
  double due = 0.0;
  bool quit = false;
  while (!quit && elapsed() < seconds) {
    const double now = elapsed();
    if (now < due) {
      wait.sleep(due - now);
      continue;
    }
    due += step;
    if (due < now) due = now + step;  // far behind: start again from now, as the game's loop does
    if (wait.pumpDue()) {
      SDL_PumpEvents();
      wait.pumped();
    }
    // What was pumped, without pumping again (SDL_PollEvent would, every frame; the game does not).
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (event.type == SDL_QUIT) quit = true;
    }
    if (presenter) {
      const engine::WindowPixels& out = presenter->acquire();
      const uint32_t value = 0xFF000000u | (frame * 0x010203u);
      for (const engine::RasterClip& area : areas) {
        for (int y = area.y0; y < area.y1; ++y) {
          uint32_t* row = reinterpret_cast<uint32_t*>(out.pixels + static_cast<size_t>(y) * out.pitch) + area.x0;
          for (int x = 0; x < area.x1 - area.x0; ++x) row[x] = value;
        }
      }
      presenter->put(areas);
    }
    ++frame;
  }
  std::printf("frames %u\n", frame);
  presenter.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
