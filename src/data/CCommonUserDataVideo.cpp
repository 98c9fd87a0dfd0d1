// Rewarded videos: which reward is owed for the video being shown, the ration of coin videos
// (six per period, a period ending an hour after its first coin video) and the ad service's
// events that pay out.
#include <string>

#include "bridges/AdMobX.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/audio/AudioEngine.h"
#include "server/CServerAPI.h"

namespace {
constexpr int REWARDED_VIDEO_PER_PERIOD = 6;
constexpr unsigned REWARDED_VIDEO_PERIOD_SECONDS = 3600;
constexpr int REWARDED_VIDEO_COINS = 25;
}  // namespace

void CCommonUserData::RewardedVideoTrigger(K_VIDEO_REWARD reward) {
  if (reward == K_VIDEO_REWARD_COIN) {
    int count = GetRewardedVideoCount();
    if (count < 1) return;
    if (count == REWARDED_VIDEO_PER_PERIOD) m_mData["RewardedVideoTimer"] = GetCurrentDateTime();
    // Counted when asked for, whether or not it is then watched.
    m_mData["RewardedVideoCount"] = count - 1;
  }
  m_bVideoStarted = false;
  m_eVideoReward = reward;
  AdMobX::sharedAdMobX()->showRewardedVideo();
}

void CCommonUserData::CheckRewardedVideoTimer() {
  if (GetRewardedVideoCount() > REWARDED_VIDEO_PER_PERIOD - 1) return;
  unsigned started = static_cast<unsigned>(m_mData["RewardedVideoTimer"].asInt());
  unsigned now = static_cast<unsigned>(GetCurrentDateTime());
  if (started + REWARDED_VIDEO_PERIOD_SECONDS < now) m_mData["RewardedVideoCount"] = REWARDED_VIDEO_PER_PERIOD;
}

void CCommonUserData::AdMobRewardedVideoDidReceiveAd() {
  // TODO(title-screen, results, purchase-dialogs, continue-offers): bring in the title and
  // game-over video buttons and refresh the coin dialog (when videos are left), and the continue
  // offer's video button (always), once those screens exist.
}

void CCommonUserData::AdMobRewardedVideoDidOpen() { engine::AudioEngine::pauseAll(); }

void CCommonUserData::AdMobRewardedVideoDidStartPlaying() {
  engine::AudioEngine::pauseAll();
  m_bVideoStarted = true;
}

void CCommonUserData::AdMobRewardedVideoDidReward(const char* rewardType, int amount) {
  // What the ad service says it rewards does not matter: the reward is the one owed.
  switch (m_eVideoReward) {
    case K_VIDEO_REWARD_COIN:
      ModifyPlayerCoin(REWARDED_VIDEO_COINS);
      if (GetPlayerID() != 0) {
        CServerAPI::getInstance()->UpdateItemUser(0, 5, "{\"coin\":\"" + std::to_string(GetPlayerCoin()) + "\"}");
      }
      SaveData();
      // TODO(title-screen, purchase-dialogs): m_pcHUD->RefreshDisplayData() and the coin
      // dialog's PokeLabelPrice().
      break;
    case K_VIDEO_REWARD_EXTEND:
      // TODO(continue-offers): PerformExtend() of the open continue offer or confirmation.
      break;
    default:
      break;  // nothing owed (a second reward event, say)
  }
  m_eVideoReward = K_VIDEO_REWARD_NONE;
}

void CCommonUserData::AdMobRewardedVideoDidClose() {
  engine::AudioEngine::resumeAll();
  // A video that started playing always pays, at the latest now; one already paid owes nothing.
  if (m_bVideoStarted) {
    AdMobRewardedVideoDidReward("", 0);
    m_bVideoStarted = false;
  }
  AdMobX::sharedAdMobX()->requestRewardedVideo();
  // TODO(continue-offers): MCB_Close(nullptr) of the open continue offer and confirmation.
}
