#include "app/GameRun.h"

#include "app/CAutoplayBot.h"
#include "app/CGameApplication.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"

namespace {
// Without a time limit an unattended round still ends: the bot needs well under a minute.
constexpr double kAutoplayLimitSeconds = 600.0;
}  // namespace

int RunGameInHost(const SGameRunOptions& options, const std::function<int()>& hostLoop) {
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

  CAutoplayBot* bot = nullptr;
  if (options.m_bAutoplay) {
    bot = new CAutoplayBot(options.m_iAutoplayPack);
    bot->Start(true);
  }

  int code = hostLoop ? hostLoop() : 0;

  if (bot) {
    if (!bot->Succeeded()) {
      engine::log("[RunGame] the autoplay did not get home after a round (stopped at %s)",
                  CAutoplayBot::PhaseName(bot->GetPhase()));
      code = 1;
    }
    bot->Stop();
    bot->release();
  }
  events->removeEventListener(background);
  events->removeEventListener(foreground);
  application.applicationWillTerminate();
  return code;
}

int RunGame(const SGameRunOptions& options) {
  return RunGameInHost(options, [&options]() {
    engine::Director* director = engine::Director::getInstance();
    double limit = options.m_dSeconds;
    if (options.m_bAutoplay && limit <= 0.0) limit = kAutoplayLimitSeconds;
    double elapsed = 0.0;
    while (!director->isEnded()) {
      if (options.m_fnFrame && !options.m_fnFrame()) break;
      if (director->isAnimationStopped()) continue;
      director->mainLoop(options.m_fFrameStep);
      elapsed += options.m_fFrameStep;
      if (limit > 0.0 && elapsed >= limit) break;
    }
    return 0;
  });
}
