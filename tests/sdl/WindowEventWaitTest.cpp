// The desktop loop's wait pumps SDL's events as soon as the X server sends something or a signal
// comes, keeps pumping often for a moment after that (SDL holds focus changes back), and otherwise
// leaves a quiet window alone but for a pump now and then.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/backends/sdl/WindowEventWait.h"
#include "tests/support/XvfbSuite.h"

#if HF_HAVE_X11_SHM
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#endif

using namespace engine;

namespace {

#if HF_HAVE_X11_SHM

void ignoreSignal(int) {}

class WindowEventWaitTest : public hftest::XvfbSuite<320, 240> {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    window = SDL_CreateWindow("wait", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_StopTextInput();
    wait.reset(new WindowEventWait(window));
    // What the window's opening sends is taken, and the moment after it passes.
    runFrames(1.2);
  }
  void TearDown() override {
    wait.reset();
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // The loop's frames for this long; how many of them pumped.
  int runFrames(double seconds) {
    int pumps = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      wait->sleep(1.0 / 60);
      if (wait->pumpDue()) {
        pump();
        ++pumps;
      }
    }
    return pumps;
  }
  void pump() {
    SDL_PumpEvents();
    wait->pumped();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Another client sends the window an event, as a window manager or the input would.
  void sendToWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(display, "HF_TEST_NOTE", False);
    event.xclient.format = 32;
    XSendEvent(display, info.info.x11.window, False, 0, &event);
    XSync(display, False);
    XCloseDisplay(display);
  }

  SDL_Window* window = nullptr;
  std::unique_ptr<WindowEventWait> wait;
};

TEST_F(WindowEventWaitTest, AQuietWindowIsPumpedOnlyNowAndThen) {
  // A tenth of a second apart these would be fifteen.
  EXPECT_LE(runFrames(1.5), 2);
}

TEST_F(WindowEventWaitTest, WhatTheServerSendsIsPumpedAtTheNextFrameAndOftenForAMomentAfter) {
  sendToWindow();
  wait->sleep(1.0 / 60);
  EXPECT_TRUE(wait->pumpDue());
  pump();
  // SDL holds a focus change back a moment: the frames just after keep pumping.
  wait->sleep(0.15);
  EXPECT_TRUE(wait->pumpDue());
  pump();
  // Then quiet again.
  runFrames(0.6);
  wait->sleep(0.3);
  EXPECT_FALSE(wait->pumpDue());
}

TEST_F(WindowEventWaitTest, EventsXlibReadWhileWaitingForAReplyArePumpedAtTheNextFrame) {
  sendToWindow();
  // A call that waits for the server's answer reads the event off the connection into Xlib's
  // queue: the connection has nothing left to wake the sleep.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
  XSync(info.info.x11.display, False);
  ASSERT_GT(XQLength(info.info.x11.display), 0);
  wait->sleep(1.0 / 60);
  EXPECT_TRUE(wait->pumpDue());
}

TEST_F(WindowEventWaitTest, ASignalDuringTheSleepIsPumpedAtTheNextFrame) {
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = ignoreSignal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  wait->sleep(0.2);
  EXPECT_FALSE(wait->pumpDue()) << "no signal yet";
  const pthread_t sleeper = pthread_self();
  std::thread signaller([sleeper] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(sleeper, SIGUSR1);
  });
  wait->sleep(0.2);
  signaller.join();
  EXPECT_TRUE(wait->pumpDue());
  sigaction(SIGUSR1, &before, nullptr);
}

#endif

}  // namespace
