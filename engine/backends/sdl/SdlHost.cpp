#include "engine/backends/sdl/SdlHost.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/backends/sdl/SdlAudioBackend.h"
#include "engine/backends/sdl/SdlInput.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/WindowEventWait.h"
#include "engine/backends/sdl/WindowSettings.h"
#include "engine/base/Log.h"
#include "engine/events/IMEDispatcher.h"
#include "engine/platform/Director.h"

namespace engine {

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() { shutdown(); }

void SdlHost::fitPortrait(int usableWidth, int usableHeight, int& width, int& height) {
  // Nine parts wide to sixteen high exactly (whole sixteenths), as tall as the screen allows with
  // a margin for the window's frame.
  int units = std::max(10, static_cast<int>(usableHeight * 0.92) / 16);
  if (usableWidth > 0 && units * 9 > usableWidth) units = std::max(10, usableWidth / 9);
  width = units * 9;
  height = units * 16;
}

void SdlHost::frameSizeFor(int pixelWidth, int pixelHeight, int& width, int& height) {
  int units = std::min(pixelWidth / 9, pixelHeight / 16);
  units = std::min(80, std::max(60, units));
  width = units * 9;
  height = units * 16;
}

namespace {

// Whether the rectangle lies at least partly on one of the screens (a remembered place on a
// monitor that has since gone is not used).
bool onSomeDisplay(int x, int y, int width, int height) {
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    const int visibleW = std::min(x + width, bounds.x + bounds.w) - std::max(x, bounds.x);
    const int visibleH = std::min(y + height, bounds.y + bounds.h) - std::max(y, bounds.y);
    if (visibleW >= 32 && visibleH >= 32) return true;
  }
  return false;
}

}  // namespace

bool SdlHost::start(const SdlHostOptions& options) {
  if (m_started) return false;
  m_options = options;
  if ((options.width > 0) != (options.height > 0) || options.width < 0 || options.height < 0 ||
      options.width > 8192 || options.height > 8192) {
    engine::log("SdlHost: bad window size %dx%d", options.width, options.height);
    return false;
  }
  Director* director = Director::getInstance();
  const double step = director->getAnimationInterval();
  m_stepLimit = options.seconds >= 0 ? static_cast<unsigned long long>(std::llround(options.seconds / step)) : 0;
  if (options.seconds >= 0 && m_stepLimit == 0) m_stepLimit = 1;

  if (options.headless) {
    m_width = options.width > 0 ? options.width : 540;
    m_height = options.height > 0 ? options.height : 960;
    if (!options.screenshot.empty() || options.offscreen) {
      auto renderer = SdlRenderer::createOffscreen(m_width, m_height);
      if (!renderer) return false;
      m_renderer = renderer.get();
      director->setRenderer(std::move(renderer));
    }
  } else {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      engine::log("SdlHost: no display: %s (try --headless)", SDL_GetError());
      return false;
    }
    m_sdlVideo = true;
    int windowWidth = options.width, windowHeight = options.height;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    bool fullScreen = false;
    const WindowSettings saved = WindowSettings::load(options.windowSettingsFile);
    if (windowWidth == 0 && saved.valid) {
      windowWidth = std::max(kMinWindowWidth, saved.width);
      windowHeight = std::max(kMinWindowHeight, saved.height);
      if (saved.hasPosition && onSomeDisplay(saved.x, saved.y, windowWidth, windowHeight)) {
        x = saved.x;
        y = saved.y;
      }
      fullScreen = saved.fullScreen;
    }
    if (windowWidth == 0) {
      SDL_Rect usable{0, 0, 540, 1000};
      if (SDL_GetDisplayUsableBounds(0, &usable) != 0) engine::log("SdlHost: screen size unknown: %s", SDL_GetError());
      fitPortrait(usable.w, usable.h, windowWidth, windowHeight);
    }
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), x, y, windowWidth, windowHeight,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
      engine::log("SdlHost: cannot open a window: %s", SDL_GetError());
      return false;
    }
    m_window = window;
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    rememberWindowedPlace();
    // The frame is fixed by the window the game opens in (the layout is made once, at launch);
    // a high-density screen's window has more pixels than units, and gets a frame to match.
    int pixelWidth = windowWidth, pixelHeight = windowHeight;
    SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
    frameSizeFor(pixelWidth, pixelHeight, m_width, m_height);
    auto renderer = SdlRenderer::createForWindow(window, true, m_width, m_height);
    if (!renderer) return false;
    renderer->setBarColour(options.barColour[0], options.barColour[1], options.barColour[2]);
    m_renderer = renderer.get();
    director->setRenderer(std::move(renderer));
    if (fullScreen) toggleFullScreen();
    // The soft keyboard of a phone is typed text here.
    IMEDispatcher::sharedDispatcher()->setKeyboardHook([](bool open) {
      if (open) {
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
    });
    SDL_StopTextInput();
    SDL_AddEventWatch(&SdlHost::noteQueuedEvent, this);
    m_watchingEvents = true;
  }
  director->setFrameSize(Size(static_cast<float>(m_width), static_cast<float>(m_height)));
  if (m_renderer != nullptr) m_renderer->setSceneSize(static_cast<float>(m_width), static_cast<float>(m_height));

  if (!options.headless && !options.mute) {
    auto audio = std::make_shared<SdlAudioBackend>();
    if (audio->open()) {
      AudioEngine::setBackend(audio);
    } else {
      engine::log("SdlHost: no sound device; playing silently");
    }
  }

  m_input.reset(new SdlInput(director));
  if (m_window != nullptr) {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window(), &w, &h);
    SDL_GetWindowSizeInPixels(window(), &pw, &ph);
    m_input->setWindowSize(w, h, pw, ph);
  } else {
    m_input->setWindowSize(m_width, m_height);
  }
  m_input->onBackgroundChanged = [director](bool background) {
    // Away from the screen the game stands still and is silent; sounds paused on their own stay
    // paused when it comes back.
    if (background) {
      AudioEngine::pauseAll();
      director->stopAnimation();
    } else {
      AudioEngine::resumeAll();
      director->startAnimation();
    }
  };
  m_started = true;
  return true;
}

bool SdlHost::finished() const {
  Director* director = Director::peekInstance();
  if (director == nullptr || director->isEnded()) return true;
  if (m_input && m_input->quitRequested()) return true;
  return m_stepLimit > 0 && m_steps >= m_stepLimit;
}

bool SdlHost::stepOnce(bool present) {
  Director* director = Director::getInstance();
  if (m_beforeStep) {
    m_beforeStep(static_cast<float>(director->getAnimationInterval()));
    if (finished()) return false;
  }
  if (m_renderer != nullptr) m_renderer->setPresenting(present);
  director->mainLoop(static_cast<float>(director->getAnimationInterval()));
  ++m_steps;
  return !finished();
}

bool SdlHost::isFullScreen() const {
  return m_window != nullptr && (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlHost::rememberWindowedPlace() {
  if (m_window == nullptr || isFullScreen()) return;
  const Uint32 flags = SDL_GetWindowFlags(window());
  if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) return;
  SDL_GetWindowPosition(window(), &m_windowedX, &m_windowedY);
  SDL_GetWindowSize(window(), &m_windowedWidth, &m_windowedHeight);
  m_hasWindowedPlace = m_windowedWidth > 0 && m_windowedHeight > 0;
}

void SdlHost::toggleFullScreen() {
  if (m_window == nullptr) return;
  const bool full = isFullScreen();
  if (!full) rememberWindowedPlace();
  // The desktop's own mode: no mode switch, the picture is letterboxed on the whole screen.
  if (SDL_SetWindowFullscreen(window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    engine::log("SdlHost: cannot %s full screen: %s", full ? "leave" : "enter", SDL_GetError());
    return;
  }
  if (full && m_hasWindowedPlace) {
    // Not every desktop (none at all, under a bare X server) gives the window its old place back.
    SDL_SetWindowSize(window(), m_windowedWidth, m_windowedHeight);
    SDL_SetWindowPosition(window(), m_windowedX, m_windowedY);
  }
  if (m_renderer != nullptr) m_renderer->showWholeFrameNext();
}

bool SdlHost::handleWindowKey(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
  const bool fullScreenKey = key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
  if (!fullScreenKey) return false;
  // The key is the window's, not the game's: Alt+Enter must not also press a dialog's button.
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0) toggleFullScreen();
  return true;
}

void SdlHost::saveWindowSettings() {
  if (m_window == nullptr || m_options.windowSettingsFile.empty()) return;
  rememberWindowedPlace();
  if (!m_hasWindowedPlace) return;
  WindowSettings settings;
  settings.valid = true;
  settings.hasPosition = true;
  settings.x = m_windowedX;
  settings.y = m_windowedY;
  settings.width = m_windowedWidth;
  settings.height = m_windowedHeight;
  settings.fullScreen = isFullScreen();
  settings.save(m_options.windowSettingsFile);
}

int SdlHost::run() {
  if (!m_started) return 1;
  loop();
  int code = 0;
  if (!m_options.screenshot.empty()) {
    if (m_renderer == nullptr || !m_renderer->saveScreenshot(m_options.screenshot)) {
      engine::log("SdlHost: cannot write the screenshot %s", m_options.screenshot.c_str());
      code = 1;
    }
  }
  return code;
}

int SdlHost::runFor(double seconds) {
  if (!m_started) return 1;
  const double step = Director::getInstance()->getAnimationInterval();
  const unsigned long long steps = std::max(1LL, std::llround(seconds / step));
  const unsigned long long before = m_stepLimit;
  m_stepLimit = m_steps + steps;
  loop();
  m_stepLimit = before;
  return 0;
}

int SdlHost::noteQueuedEvent(void* host, SDL_Event*) {
  static_cast<SdlHost*>(host)->m_eventsQueued.store(true, std::memory_order_release);
  return 0;
}

void SdlHost::handleEvents(bool pump) {
  if (pump) {
    SDL_PumpEvents();
    m_eventWait->pumped();
  }
  // What SDL has queued (pumped now or earlier, made during a call, or pushed by the program
  // itself), without asking the window system again; nothing to look at when SDL queued nothing.
  // (SDL notes an event just before queueing it: one pushed by another thread at the moment the
  // queue is emptied waits for the next pump.)
  if (!pump && !m_eventsQueued.load(std::memory_order_acquire)) return;
  m_eventsQueued.store(false, std::memory_order_relaxed);
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (event.type == SDL_WINDOWEVENT && m_renderer != nullptr) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Only the changed parts of a frame are copied to the window; this one lost the rest.
          m_renderer->showWholeFrameNext();
          break;
        default:
          break;
      }
      if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        rememberWindowedPlace();
      }
    }
    if (handleWindowKey(event)) continue;
    m_input->handleEvent(event);
  }
}

int SdlHost::loop() {
  Director* director = Director::getInstance();
  const double step = director->getAnimationInterval();
  if (m_options.headless) {
    while (!finished()) stepOnce(false);
    return 0;
  }
  if (!m_eventWait) m_eventWait.reset(new WindowEventWait(window()));
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double accumulator = step;  // the first frame shows at once
  while (!finished()) {
    const Uint64 now = SDL_GetPerformanceCounter();
    accumulator += (now - last) / frequency;
    last = now;
    const bool away = m_input->isInBackground() || director->isAnimationStopped();
    if (!away && accumulator < step) {
      // Sleep until the next step is due, to the microsecond: one wake-up a frame (whole
      // milliseconds would wake early and sleep again). Events are looked at once it is due.
      m_eventWait->sleep(step - accumulator);
      continue;
    }
    handleEvents(m_eventWait->pumpDue());
    if (finished()) break;
    if (m_input->isInBackground() || director->isAnimationStopped()) {
      // Nothing moves while away; wait for the window to come back.
      accumulator = 0;
      if (m_beforeStep) m_beforeStep(static_cast<float>(step));
      SDL_WaitEventTimeout(nullptr, 100);
      m_eventWait->pumped();
      continue;
    }
    int due = static_cast<int>(std::floor(accumulator / step));
    if (due <= 0) continue;  // just back from away
    if (due > kMaxCatchUpSteps) {
      // Too far behind (a stall, a debugger): drop the time rather than race to catch up.
      due = kMaxCatchUpSteps;
      accumulator = due * step;
    }
    for (int i = 0; i < due && !finished(); ++i) {
      accumulator -= step;
      // The run's final step is always drawn, so a screenshot taken after it shows that frame.
      const bool finalStep = m_stepLimit > 0 && m_steps + 1 >= m_stepLimit;
      stepOnce(i == due - 1 || finalStep);
    }
  }
  return 0;
}

void SdlHost::shutdown() {
  if (!m_started && m_window == nullptr && !m_sdlVideo) return;
  IMEDispatcher::sharedDispatcher()->setKeyboardHook(nullptr);
  if (m_watchingEvents) SDL_DelEventWatch(&SdlHost::noteQueuedEvent, this);
  m_watchingEvents = false;
  saveWindowSettings();
  m_input.reset();
  m_eventWait.reset();
  // Sounds first (the mixer thread calls back into the players), then the scenes and the
  // renderer with them, then the window.
  AudioEngine::end();
  SimpleAudioEngine::end();
  Director::purgeInstance();
  m_renderer = nullptr;
  if (m_window != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
  m_window = nullptr;
  if (m_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  m_sdlVideo = false;
  m_started = false;
  SDL_Quit();
}

}  // namespace engine
