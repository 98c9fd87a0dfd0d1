// Rewarded videos: which reward is owed for the video being shown, the ration of coin videos
// (six per period, a period ending an hour after its first coin video) and the ad service's
// events that pay out.
#include <string>

#include "game/CTransitionHelper.h"
#include "bridges/AdMobX.h"
#include "data/CCommonUserData.h"
#include "game/CDialogPurchaseCoin.h"
#include "data/CHeartEconomy.h"
#include "data/Utilities.h"
#include "engine/audio/AudioEngine.h"
#include "game/CDialogPlayExtend.h"
#include "game/CPuzzleHUD.h"
#include "server/CServerAPI.h"
#include "ui/CCustomAction.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace {
// The screen the continue dialogs would be open on (none before the first screen).
engine::Node* ContinueDialogScreen() {
  return CTransitionHelper::peekInstance() ? CTransitionHelper::GetCurrentSceneChild() : nullptr;
}

// The coin dialog, when it is open on the current screen (or beside a HUD that runs on its own).
CDialogPurchaseCoin* OpenCoinDialog(CPuzzleHUD* hud) {
  engine::Node* screen = ContinueDialogScreen();
  if (!screen && hud) screen = hud->getParent();
  return screen ? dynamic_cast<CDialogPurchaseCoin*>(screen->getChildByTag(CDialogPurchaseCoin::TAG)) : nullptr;
}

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
  if (GetRewardedVideoCount() > 0) {
    if (m_pcHUD) {
      if (m_pcHUD->m_pcVideoAdsButton) CCustomAction::PerformEnteringBouncyFast(m_pcHUD->m_pcVideoAdsButton, 0, 1);
      if (m_pcHUD->m_pcVideoButton && !m_pcHUD->m_pcSponsorBanner) {
        CCustomAction::PerformEnteringBouncyFast(m_pcHUD->m_pcVideoButton, 0, 1);
      }
    }
    if (CDialogPurchaseCoin* dialog = OpenCoinDialog(m_pcHUD)) dialog->PokeButtonVideoAdsPurchaseCoin();
  }
  // The continue offer lights its button whatever the count: continues are not rationed.
  CDialogPlayExtend::PokeButtonVideoAdsOn(ContinueDialogScreen());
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
      if (m_pcHUD) m_pcHUD->RefreshDisplayData();
      if (CDialogPurchaseCoin* dialog = OpenCoinDialog(m_pcHUD)) dialog->PokeLabelPrice();
      break;
    case K_VIDEO_REWARD_EXTEND:
      CDialogPlayExtend::PerformExtendOn(ContinueDialogScreen());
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
  // A continue that was not paid for ends the round; a paid one is already under way and ignores it.
  CDialogPlayExtend::CloseOn(ContinueDialogScreen());
}
