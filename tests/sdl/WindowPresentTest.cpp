// What the X server shows in the game's window (read back from the server itself) is the frame the
// renderer drew, after frames that change a few scattered places: through the shared image of the
// renderer's own X connection, and through SDL's window surface when that is forced. A resized,
// letterboxed window too. The window is only ever updated where a frame changed, so a rectangle
// left out of an update shows here as the old picture.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/SdlHost.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/platform/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/XvfbServer.h"

#if HF_HAVE_X11_SHM
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

using namespace engine;

namespace {

#if HF_HAVE_X11_SHM

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// The window's pixels as the X server has them.
Picture serverPixels(SDL_Window* window) {
  Picture p;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return p;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return p;
  XWindowAttributes attributes;
  XGetWindowAttributes(display, info.info.x11.window, &attributes);
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image != nullptr) {
    p.width = attributes.width;
    p.height = attributes.height;
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    auto shiftOf = [](unsigned long mask) {
      int shift = 0;
      while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
      }
      return shift;
    };
    const int r = shiftOf(image->red_mask), g = shiftOf(image->green_mask), b = shiftOf(image->blue_mask);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const unsigned long px = XGetPixel(image, x, y);
        uint8_t* to = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
        to[0] = static_cast<uint8_t>(px >> r);
        to[1] = static_cast<uint8_t>(px >> g);
        to[2] = static_cast<uint8_t>(px >> b);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return p;
}

// The first pixel where the server's picture and an RGBA one differ, as "x,y"; "" when none.
std::string firstDifference(const Picture& server, const std::vector<uint8_t>& rgba, int width, int height) {
  if (server.width != width || server.height != height) {
    return "sizes " + std::to_string(server.width) + "x" + std::to_string(server.height) + " and " +
           std::to_string(width) + "x" + std::to_string(height);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* s = &server.rgb[(static_cast<size_t>(y) * width + x) * 3];
      const uint8_t* f = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (s[0] != f[0] || s[1] != f[1] || s[2] != f[2]) return std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

struct PresentPath {
  const char* name;
  bool sharedImage;
};

class WindowPresentTest : public ::testing::TestWithParam<PresentPath> {
 protected:
  static void SetUpTestSuite() {
    server = new hftest::XvfbServer(1600, 1200);
    if (server->running()) setenv("DISPLAY", server->display().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server->running()) GTEST_SKIP() << server->error();
    if (GetParam().sharedImage) {
      unsetenv("HF_WINDOW_SHM");
    } else {
      setenv("HF_WINDOW_SHM", "0", 1);
    }
  }
  void TearDown() override {
    if (host) host->shutdown();
    unsetenv("HF_WINDOW_SHM");
  }

  void start() {
    host.reset(new SdlHost());
    SdlHostOptions options;
    options.width = 540;
    options.height = 960;
    options.mute = true;
    options.barColour[0] = 27;
    options.barColour[1] = 38;
    options.barColour[2] = 71;
    ASSERT_TRUE(host->start(options));
    ASSERT_NE(host->renderer(), nullptr);
    ASSERT_EQ(host->renderer()->showsThroughSharedImage(), GetParam().sharedImage);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(250, 250, 250, 255), 540, 960));
    // Small squares far apart, so that a frame changes several separate places.
    const Vec2 places[] = {{20, 30}, {470, 60}, {250, 500}, {30, 880}, {480, 900}};
    for (const Vec2& at : places) {
      LayerColor* square = LayerColor::create(Color4B(200, 40, 30, 255), 36, 36);
      square->setPosition(at);
      scene->addChild(square);
      squares.push_back(square);
    }
    Director::getInstance()->runWithScene(scene);
    // The server keeps no pixels of a window off the screen: all of it stays on.
    SDL_SetWindowPosition(host->window(), 0, 0);
    host->runFor(0.1);
  }

  // The renderer's picture of the window (which, on the shared image, waits until the server has
  // read the last update) and the server's.
  void expectServerShowsTheWindow(const std::string& what) {
    std::vector<uint8_t> window;
    int width = 0, height = 0;
    ASSERT_TRUE(host->renderer()->readWindow(window, width, height)) << what;
    const Picture shown = serverPixels(host->window());
    ASSERT_GT(shown.width, 0) << what;
    EXPECT_EQ(firstDifference(shown, window, width, height), "") << what << ": the server's window differs at";
  }

  static hftest::XvfbServer* server;
  std::unique_ptr<SdlHost> host;
  std::vector<LayerColor*> squares;
};

hftest::XvfbServer* WindowPresentTest::server = nullptr;

TEST_P(WindowPresentTest, TheServerShowsEveryFrameDrawnWithItsScatteredChanges) {
  start();
  // The window is the frame's size: what the server shows is the frame itself.
  std::vector<uint8_t> frame;
  int width = 0, height = 0;
  ASSERT_TRUE(host->renderer()->readScreen(frame, width, height));
  EXPECT_EQ(firstDifference(serverPixels(host->window()), frame, width, height), "") << "the first frame";
  struct Change {
    const char* what;
    void (*apply)(std::vector<LayerColor*>&);
  } changes[] = {
      {"one square moved", [](std::vector<LayerColor*>& s) { s[0]->setPosition(60, 40); }},
      {"two far corners recoloured",
       [](std::vector<LayerColor*>& s) {
         s[1]->setColor(Color3B(20, 160, 40));
         s[3]->setColor(Color3B(30, 60, 220));
       }},
      {"a square hidden, another moved across the frame",
       [](std::vector<LayerColor*>& s) {
         s[2]->setVisible(false);
         s[4]->setPosition(100, 400);
       }},
      {"everything back", [](std::vector<LayerColor*>& s) {
         s[0]->setPosition(20, 30);
         s[1]->setColor(Color3B(200, 40, 30));
         s[2]->setVisible(true);
         s[3]->setColor(Color3B(200, 40, 30));
         s[4]->setPosition(480, 900);
       }}};
  for (const Change& change : changes) {
    change.apply(squares);
    host->runFor(1.0 / 60);
    ASSERT_TRUE(host->renderer()->readScreen(frame, width, height));
    EXPECT_EQ(firstDifference(serverPixels(host->window()), frame, width, height), "") << change.what;
  }
  expectServerShowsTheWindow("the window as the renderer wrote it");
}

TEST_P(WindowPresentTest, AResizedWindowShowsTheFrameLetterboxedAndItsLaterChanges) {
  start();
  const struct {
    int w, h;
  } sizes[] = {{800, 600}, {400, 1100}, {540, 960}};
  for (const auto& size : sizes) {
    SDL_SetWindowSize(host->window(), size.w, size.h);
    host->runFor(0.3);
    const std::string what = std::to_string(size.w) + "x" + std::to_string(size.h);
    const Letterbox& box = host->renderer()->getLetterbox();
    ASSERT_EQ(box.outputWidth, size.w) << what;
    ASSERT_EQ(box.outputHeight, size.h) << what;
    expectServerShowsTheWindow(what);
    squares[2]->setPositionX(squares[2]->getPosition().x + 40);
    host->runFor(1.0 / 60);
    expectServerShowsTheWindow(what + ", a square moved");
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowPresentTest,
                         ::testing::Values(PresentPath{"SharedImage", true}, PresentPath{"SdlSurface", false}),
                         [](const ::testing::TestParamInfo<PresentPath>& info) { return std::string(info.param.name); });

#endif

}  // namespace
