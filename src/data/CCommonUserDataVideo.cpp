// Rewarded videos: which reward is owed for the video being shown, the ration of coin videos
// (six per period, a period ending an hour after its first coin video) and the ad service's
// events that pay out.
#include <string>

#include "data/CCommonUserData.h"
#include "data/CHeartEconomy.h"
#include "data/Utilities.h"
#include "engine/audio/AudioEngine.h"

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
    Announce(ERecordChange::VideoCount);
  }
  m_bVideoStarted = false;
  m_eVideoReward = reward;
  if (Hooks().m_fnShowRewardedVideo) Hooks().m_fnShowRewardedVideo();
}

void CCommonUserData::CheckRewardedVideoTimer() {
  if (GetRewardedVideoCount() > REWARDED_VIDEO_PER_PERIOD - 1) return;
  unsigned started = static_cast<unsigned>(m_mData["RewardedVideoTimer"].asInt());
  unsigned now = static_cast<unsigned>(GetCurrentDateTime());
  if (started + REWARDED_VIDEO_PERIOD_SECONDS < now) {
    m_mData["RewardedVideoCount"] = REWARDED_VIDEO_PER_PERIOD;
    Announce(ERecordChange::VideoCount);
  }
}

void CCommonUserData::AdMobRewardedVideoDidReceiveAd() {
  // The coin buttons light only while coin videos are left; the continue offer lights its button
  // whatever the count: continues are not rationed.
  if (Hooks().m_fnRewardedVideoReady) Hooks().m_fnRewardedVideoReady(*this, GetRewardedVideoCount() > 0);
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
      CHeartEconomy::SendCoins(*this);
      SaveData();
      if (Hooks().m_fnCoinsPaidByVideo) Hooks().m_fnCoinsPaidByVideo(*this);
      break;
    case K_VIDEO_REWARD_EXTEND:
      if (Hooks().m_fnContinuePaidByVideo) Hooks().m_fnContinuePaidByVideo(*this);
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
  if (Hooks().m_fnRequestRewardedVideo) Hooks().m_fnRequestRewardedVideo();
  // A continue that was not paid for ends the round; a paid one is already under way and ignores it.
  if (Hooks().m_fnRewardedVideoClosed) Hooks().m_fnRewardedVideoClosed(*this);
}
