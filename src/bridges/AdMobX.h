#pragma once
// The ad bridge: banners, the three box placements, an interstitial and the rewarded video live
// in the host ("com/korvu/AdMobX/AdMobXBridge"); its events come back through the exported
// natives and go to m_pDelegate, which whoever wants them sets (the player record does, when it
// is established). The bridge never owns the delegate.
#include <string>

#include "data/AdMobXDelegate.h"

class AdMobX {
 public:
  static AdMobX* sharedAdMobX();
  // Deletes the singleton (and with it the delegate pointer), then tells the host to let go of
  // its side. A callback arriving afterwards finds a fresh bridge without a delegate.
  static void purgeAdMobX();

  void setAdUnitIdBanner(const std::string& unitId);
  void setAdUnitIdBoxPause(const std::string& unitId);
  void setAdUnitIdBoxGameOver(const std::string& unitId);
  void setAdUnitIdBoxExit(const std::string& unitId);
  void setAdUnitIdInterstitial(const std::string& unitId);
  void setAdUnitIdRewardedVideo(const std::string& unitId);

  void update(float dt);

  void showBannerTop();
  void showBannerBottom();
  void hideBanner();
  void showBoxPause();
  void hideBoxPause();
  void showBoxGameOver();
  void hideBoxGameOver();
  void showBoxExit();
  void hideBoxExit();

  void cacheInterstitial();
  void showInterstitial();

  void requestRewardedVideo();
  // False when the host lacks the method.
  bool isRewardedVideoReady();
  void showRewardedVideo();

  AdMobXDelegate* m_pDelegate = nullptr;

 private:
  AdMobX() = default;
  ~AdMobX() = default;
  AdMobX(const AdMobX&) = delete;
  AdMobX& operator=(const AdMobX&) = delete;
};

// The host calls, one free function per bridge operation.
void AdMob_setAdUnitIdBannerJNI(const char* unitId);
void AdMob_setAdUnitIdBoxPauseJNI(const char* unitId);
void AdMob_setAdUnitIdBoxGameOverJNI(const char* unitId);
void AdMob_setAdUnitIdBoxExitJNI(const char* unitId);
void AdMob_setAdUnitIdInterstitialJNI(const char* unitId);
void AdMob_setAdUnitIdRewardedVideoJNI(const char* unitId);
void AdMob_updateJNI(float dt);
void AdMob_showBannerTopJNI();
void AdMob_showBannerBottomJNI();
void AdMob_hideBannerJNI();
void AdMob_showBoxPauseJNI();
void AdMob_hideBoxPauseJNI();
void AdMob_showBoxGameOverJNI();
void AdMob_hideBoxGameOverJNI();
void AdMob_showBoxExitJNI();
void AdMob_hideBoxExitJNI();
void AdMob_cacheInterstitialJNI();
void AdMob_showInterstitialJNI();
void AdMob_requestRewardedVideoJNI();
bool AdMob_isRewardedVideoReadyJNI();
void AdMob_showRewardedVideoJNI();
void destroyAdMobXBridgeJNI();

// What the host reports (the natives of the phone host and the desktop services both call these).
namespace AdMobXHost {
void AdMobBannerDidReceiveAd();
void AdMobBannerDidFailToReceiveAdWithError(const char* error);
void AdMobBannerWillPresentScreen();
void AdMobBannerWillDismissScreen();
void AdMobBannerWillLeaveApplication();
void AdMobInterstitialDidReceiveAd();
void AdMobInterstitialDidFailToReceiveAdWithError(const char* error);
void AdMobInterstitialWillPresentScreen();
void AdMobInterstitialWillDismissScreen();
void AdMobInterstitialWillLeaveApplication();
void AdMobRewardedVideoDidReceiveAd();
void AdMobRewardedVideoDidOpen();
void AdMobRewardedVideoDidStartPlaying();
void AdMobRewardedVideoDidClose();
void AdMobRewardedVideoWillLeaveApplication();
void AdMobRewardedVideoDidReward(const char* rewardType, int amount);
void AdMobRewardedVideoDidFailToLoadWithError(const char* error);
// Whole pixels, truncated toward zero.
int getDesignPivotBottom();
int getDesignAdMobHeight();
}  // namespace AdMobXHost
