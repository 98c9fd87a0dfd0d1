#pragma once
// Receiver of the ad service's events (banner, interstitial, rewarded video). Every operation has
// an empty body, so a receiver overrides only what it cares about. Texts are UTF-8 and valid only
// during the call. The order of the operations is the order the host's callbacks are laid out in.
class AdMobXDelegate {
 public:
  virtual void AdMobBannerDidReceiveAd() {}
  virtual void AdMobBannerDidFailToReceiveAdWithError(const char* error) {}
  virtual void AdMobBannerWillPresentScreen() {}
  virtual void AdMobBannerWillDismissScreen() {}
  virtual void AdMobBannerDidDismissScreen() {}
  virtual void AdMobBannerWillLeaveApplication() {}
  virtual void AdMobInterstitialDidReceiveAd() {}
  virtual void AdMobInterstitialDidFailToReceiveAdWithError(const char* error) {}
  virtual void AdMobInterstitialWillPresentScreen() {}
  virtual void AdMobInterstitialWillDismissScreen() {}
  virtual void AdMobInterstitialDidDismissScreen() {}
  virtual void AdMobInterstitialWillLeaveApplication() {}
  virtual void AdMobRewardedVideoDidReceiveAd() {}
  virtual void AdMobRewardedVideoDidOpen() {}
  virtual void AdMobRewardedVideoDidStartPlaying() {}
  virtual void AdMobRewardedVideoDidClose() {}
  virtual void AdMobRewardedVideoWillLeaveApplication() {}
  virtual void AdMobRewardedVideoDidReward(const char* rewardType, int amount) {}
  virtual void AdMobRewardedVideoDidFailToLoadWithError(const char* error) {}

 protected:
  // Receivers are never deleted through this interface (the bridge does not own them), so the
  // destructor adds no slot of its own.
  ~AdMobXDelegate() = default;
};
