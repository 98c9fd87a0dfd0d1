// The shared image's own connection: a put shows in the window; the image is only written again
// once the server has read it (a stuck server is waited for, a working one costs no read of the
// socket); what the server refuses is noticed within a few dozen puts.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/sdl/X11ShmPresenter.h"
#include "tests/support/XvfbSuite.h"

#if HF_HAVE_X11_SHM
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

using namespace engine;

namespace {

#if HF_HAVE_X11_SHM

// The window's pixel as the X server has it, read on a connection of the test's own.
unsigned long serverPixel(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return ~0ul;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return ~0ul;
  unsigned long pixel = ~0ul;
  if (XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap)) {
    pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixel;
}

class X11ShmPresenterTest : public hftest::XvfbSuite<640, 480> {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped()) return;
    unsetenv("HF_WINDOW_SHM");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("presenter", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::string why;
    presenter = X11ShmPresenter::create(window, why);
    ASSERT_NE(presenter, nullptr) << why;
  }
  void TearDown() override {
    if (server != nullptr && server->running()) kill(server->pid(), SIGCONT);
    presenter.reset();
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The whole image in one colour (0xRRGGBB), written once the server is done with it, and put.
  void show(uint32_t rgb) {
    const WindowPixels& image = presenter->acquire();
    ASSERT_NE(image.pixels, nullptr);
    const uint32_t pixel = ((rgb >> 16) & 0xFF) << image.redShift | ((rgb >> 8) & 0xFF) << image.greenShift |
                           (rgb & 0xFF) << image.blueShift | image.alphaMask;
    for (int y = 0; y < image.height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(image.pixels + static_cast<size_t>(y) * image.pitch);
      for (int x = 0; x < image.width; ++x) row[x] = pixel;
    }
    presenter->put({RasterClip{0, 0, image.width, image.height}});
  }

  static constexpr int kWidth = 64, kHeight = 48;
  SDL_Window* window = nullptr;
  std::unique_ptr<X11ShmPresenter> presenter;
};

TEST_F(X11ShmPresenterTest, FramesShowWithoutReadingTheSocketWhileTheServerKeepsUp) {
  const unsigned long long readsBefore = presenter->socketReads();
  const int frames = 64;
  for (int i = 0; i < frames; ++i) {
    show(i % 2 == 0 ? 0x2060A0u : 0xC04010u);
    // A frame's worth of time: the server has read the image long before the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  presenter->acquire();
  EXPECT_EQ(serverPixel(window, 5, 7), 0xC04010ul);
  EXPECT_EQ(serverPixel(window, kWidth - 1, kHeight - 1), 0xC04010ul);
  EXPECT_FALSE(presenter->failed());
  // The server's replies are read a few dozen at a time, not once a frame, and no frame had to
  // wait (a slow moment of a loaded machine may make one or two).
  EXPECT_LE(presenter->socketReads() - readsBefore, static_cast<unsigned long long>(frames / 8));
  EXPECT_LE(presenter->waitsForServer(), 2u);
}

TEST_F(X11ShmPresenterTest, TheImageIsNotWrittenAgainBeforeAStuckServerHasReadItOrItsTimeIsUp) {
  show(0x112233u);
  presenter->acquire();
  const unsigned long long waits = presenter->waitsForServer();
  // The server stops between a put and the next frame's drawing: that drawing waits.
  ASSERT_EQ(kill(server->pid(), SIGSTOP), 0);
  show(0x445566u);
  const auto start = std::chrono::steady_clock::now();
  presenter->acquire();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waited, 0.2) << "the image was handed out while the server had not read it";
  EXPECT_EQ(presenter->waitsForServer(), waits + 1);
  ASSERT_EQ(kill(server->pid(), SIGCONT), 0);
  // Going again, the server takes what it was sent meanwhile and the next frame shows.
  show(0x778899u);
  presenter->acquire();
  EXPECT_FALSE(presenter->failed());
  EXPECT_EQ(serverPixel(window, 10, 10), 0x778899ul);
  // A server only late is waited for until it has caught up, not for the whole quarter second.
  ASSERT_EQ(kill(server->pid(), SIGSTOP), 0);
  show(0x99AABBu);
  const pid_t pid = server->pid();
  std::thread resume([pid] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kill(pid, SIGCONT);
  });
  const auto late = std::chrono::steady_clock::now();
  presenter->acquire();
  const double waitedForLate = std::chrono::duration<double>(std::chrono::steady_clock::now() - late).count();
  resume.join();
  EXPECT_GE(waitedForLate, 0.02);
  EXPECT_LT(waitedForLate, 0.2);
}

TEST_F(X11ShmPresenterTest, PutsToAWindowThatIsGoneFailWithinAFewDozenFrames) {
  show(0x102030u);
  presenter->acquire();
  ASSERT_FALSE(presenter->failed());
  // The window goes away under the presenter (SDL's connection destroys it).
  SDL_DestroyWindow(window);
  window = nullptr;
  int puts = 0;
  while (!presenter->failed() && puts < 100) {
    // The image is not the window's any more; the presenter still takes it.
    presenter->put({RasterClip{0, 0, kWidth, kHeight}});
    presenter->acquire();
    ++puts;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(presenter->failed());
  EXPECT_LE(puts, 40);
  // Once failed, a put sends nothing.
  presenter->put({RasterClip{0, 0, kWidth, kHeight}});
  EXPECT_TRUE(presenter->failed());
}

#endif

}  // namespace
