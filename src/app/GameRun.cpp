/*
 * Takes the game from launch to termination around a host loop, with an optional scripted session
 * acting on it. The script is parsed first, then the application launches, listeners for the two
 * background and foreground events join the Director's dispatcher, and the loop runs. Afterwards
 * the hook and the listeners are taken away before the application terminates. RunGame supplies a
 * plain loop of fixed steps and keeps the per-frame hook in a slot that it shares with that loop.
 */
#include "app/GameRun.h"

#include <cstdio>
#include <memory>

#include "app/CGameApplication.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"

namespace {
// Without a time limit an unattended round still ends: the script needs well under a minute.
constexpr double kAutoplayLimitSeconds = 600.0;
}  // namespace

int RunGameInHost(const SGameRunOptions& options, const std::function<int()>& hostLoop) {
  // The script is read before anything starts: one that cannot be read launches nothing.
  std::vector<SScriptStep> steps = options.m_vScript;
  if (options.m_bAutoplay) {
    std::string error;
    // ParseScript clears `steps` first, so with autoplay on, a script passed in m_vScript is
    // replaced and not run as well.
    if (!ParseScript(AutoplayScript(options.m_iAutoplayPack), steps, error)) {
      std::fprintf(stderr, "hurufall: the built-in autoplay script: %s\n", error.c_str());
      return 2;
    }
  }
  std::unique_ptr<CScriptedSession> session;
  if (options.m_bAutoplay || options.m_bScript) {
    SScriptedSessionHooks hooks = options.m_sScriptHooks;
    hooks.m_sBackgroundEvent = options.m_sBackgroundEvent;
    hooks.m_sForegroundEvent = options.m_sForegroundEvent;
    session.reset(new CScriptedSession(std::move(steps), hooks));
  }

  CGameApplication application;
  application.applicationDidFinishLaunching();

  engine::Director* director = engine::Director::getInstance();
  engine::EventDispatcher* events = director->getEventDispatcher();
  auto* background = engine::EventListenerCustom::create(
      options.m_sBackgroundEvent, [&application](engine::EventCustom*) { application.applicationDidEnterBackground(); });
  auto* foreground = engine::EventListenerCustom::create(
      options.m_sForegroundEvent, [&application](engine::EventCustom*) { application.applicationWillEnterForeground(); });
  events->addEventListenerWithFixedPriority(background, 1);
  events->addEventListenerWithFixedPriority(foreground, 1);

  // The hook holds a bare pointer to the session, so it has to be cleared after the loop, before
  // the session is destroyed on return.
  if (session && options.m_fnSetBeforeFrame) {
    CScriptedSession* running = session.get();
    options.m_fnSetBeforeFrame([running](float dt) { running->BeforeFrame(dt); });
  }

  int code = hostLoop ? hostLoop() : 0;

  if (session) {
    if (options.m_fnSetBeforeFrame) options.m_fnSetBeforeFrame(nullptr);
    // The session learns that the loop is over before its verdict is read. A failed session
    // replaces the loop's own code with 1.
    session->EndedEarly();
    if (!session->Succeeded()) {
      std::fprintf(stderr, "hurufall: %s%s\n", options.m_bAutoplay ? "the autoplay did not get home: " : "",
                   session->Failure().c_str());
      code = 1;
    }
  }
  // Both listeners hold `application` by reference, so they must be gone before this local object
  // is.
  events->removeEventListener(background);
  events->removeEventListener(foreground);
  application.applicationWillTerminate();
  return code;
}

int RunGame(const SGameRunOptions& options) {
  SGameRunOptions own = options;
  // RunGameInHost fills this slot after launch and empties it with nullptr; an empty slot tests
  // false in the loop below.
  auto beforeFrame = std::make_shared<std::function<void(float)>>();
  own.m_fnSetBeforeFrame = [beforeFrame](std::function<void(float)> hook) { *beforeFrame = std::move(hook); };
  return RunGameInHost(own, [&own, beforeFrame]() {
    engine::Director* director = engine::Director::getInstance();
    double limit = own.m_dSeconds;
    if (own.m_bAutoplay && limit <= 0.0) limit = kAutoplayLimitSeconds;
    double elapsed = 0.0;
    while (!director->isEnded()) {
      if (own.m_fnFrame && !own.m_fnFrame()) break;
      if (*beforeFrame) (*beforeFrame)(own.m_fFrameStep);
      // The hook may have ended the Director, and no frame should be stepped after that.
      if (director->isEnded()) break;
      // A skipped frame adds nothing to `elapsed`. With a hook installed the loop goes on
      // stepping, so a script can still bring the game back.
      if (director->isAnimationStopped() && !*beforeFrame) continue;
      director->mainLoop(own.m_fFrameStep);
      elapsed += own.m_fFrameStep;
      if (limit > 0.0 && elapsed >= limit) break;
    }
    return 0;
  });
}
