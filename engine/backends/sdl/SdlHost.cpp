#include "engine/backends/sdl/SdlHost.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/backends/sdl/SdlAudioBackend.h"
#include "engine/backends/sdl/SdlInput.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/base/Log.h"
#include "engine/events/IMEDispatcher.h"
#include "engine/platform/Director.h"

namespace engine {

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() { shutdown(); }

void SdlHost::fitPortrait(int usableWidth, int usableHeight, int& width, int& height) {
  // Nine parts wide to sixteen high, as tall as the screen allows with a margin for the frame.
  height = std::max(160, static_cast<int>(usableHeight * 0.92));
  width = height * 9 / 16;
  if (width > usableWidth && usableWidth > 0) {
    width = usableWidth;
    height = width * 16 / 9;
  }
}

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
    m_width = options.width;
    m_height = options.height;
    if (m_width == 0) {
      SDL_Rect usable{0, 0, 540, 1000};
      if (SDL_GetDisplayUsableBounds(0, &usable) != 0) engine::log("SdlHost: screen size unknown: %s", SDL_GetError());
      fitPortrait(usable.w, usable.h, m_width, m_height);
    }
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          m_width, m_height, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
      engine::log("SdlHost: cannot open a window: %s", SDL_GetError());
      return false;
    }
    m_window = window;
    auto renderer = SdlRenderer::createForWindow(window, true);
    if (!renderer) return false;
    m_renderer = renderer.get();
    director->setRenderer(std::move(renderer));
    // The soft keyboard of a phone is typed text here.
    IMEDispatcher::sharedDispatcher()->setKeyboardHook([](bool open) {
      if (open) {
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
    });
    SDL_StopTextInput();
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
  m_input->setWindowSize(m_width, m_height);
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

int SdlHost::run() {
  if (!m_started) return 1;
  Director* director = Director::getInstance();
  const double step = director->getAnimationInterval();
  if (m_options.headless) {
    while (!finished()) stepOnce(false);
  } else {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double accumulator = step;  // the first frame shows at once
    while (!finished()) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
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
        }
        m_input->handleEvent(event);
      }
      if (finished()) break;
      const Uint64 now = SDL_GetPerformanceCounter();
      accumulator += (now - last) / frequency;
      last = now;
      if (m_input->isInBackground() || director->isAnimationStopped()) {
        // Nothing moves while away; wait for the window to come back.
        accumulator = 0;
        if (m_beforeStep) m_beforeStep(static_cast<float>(step));
        SDL_WaitEventTimeout(nullptr, 100);
        continue;
      }
      int due = static_cast<int>(std::floor(accumulator / step));
      if (due <= 0) {
        // Sleep until the next step is due (whole milliseconds, at least one).
        const double wait = (step - accumulator) * 1000.0;
        SDL_Delay(static_cast<Uint32>(std::max(1.0, std::floor(wait))));
        continue;
      }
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
  }
  int code = 0;
  if (!m_options.screenshot.empty()) {
    if (m_renderer == nullptr || !m_renderer->saveScreenshot(m_options.screenshot)) {
      engine::log("SdlHost: cannot write the screenshot %s", m_options.screenshot.c_str());
      code = 1;
    }
  }
  return code;
}

void SdlHost::shutdown() {
  if (!m_started && m_window == nullptr && !m_sdlVideo) return;
  IMEDispatcher::sharedDispatcher()->setKeyboardHook(nullptr);
  m_input.reset();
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
