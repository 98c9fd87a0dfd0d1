#include "app/GameRun.h"

#include "app/CAutoplayBot.h"
#include "app/CGameApplication.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"

namespace {
// Without a time limit an unattended round still ends: the bot needs well under a minute.
constexpr double kAutoplayLimitSeconds = 600.0;
}

int RunGame(const SGameRunOptions& options) {
  CGameApplication application;
  application.applicationDidFinishLaunching();
  if (options.m_fnAfterLaunch) options.m_fnAfterLaunch();

  engine::Director* director = engine::Director::getInstance();
  CAutoplayBot bot(options.m_iAutoplayPack);
  double limit = options.m_dSeconds;
  if (options.m_bAutoplay && limit <= 0.0) limit = kAutoplayLimitSeconds;
  double elapsed = 0.0;
  while (!director->isEnded()) {
    if (options.m_fnFrame && !options.m_fnFrame()) break;
    if (director->isAnimationStopped()) continue;
    director->mainLoop(options.m_fFrameStep);
    elapsed += options.m_fFrameStep;
    if (options.m_bAutoplay) {
      bot.Update(options.m_fFrameStep);
      if (bot.IsDone()) break;
    }
    if (limit > 0.0 && elapsed >= limit) break;
  }
  const bool autoplayFailed = options.m_bAutoplay && !bot.IsDone();
  if (autoplayFailed) engine::log("[RunGame] the autoplay stopped at %s", CAutoplayBot::PhaseName(bot.GetPhase()));
  application.applicationWillTerminate();
  return autoplayFailed ? 1 : 0;
}
