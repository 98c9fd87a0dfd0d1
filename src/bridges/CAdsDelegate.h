#pragma once
// The ads delegate kept with the player data. It answers the banner and interstitial events of the
// ad service with nothing, and carries empty receivers for a second ad network's events.
#include "data/AdMobXDelegate.h"

class CAdsDelegate : public AdMobXDelegate {
 public:
  CAdsDelegate() = default;

  void AdMobBannerDidReceiveAd() override;
  void AdMobBannerDidFailToReceiveAdWithError(const char* error) override;
  void AdMobBannerWillLeaveApplication() override;
  void AdMobInterstitialDidReceiveAd() override;
  void AdMobInterstitialDidFailToReceiveAdWithError(const char* error) override;
  void AdMobInterstitialWillLeaveApplication() override;

  virtual void IAdBannerDidLoadAd();
  virtual void IAdBannerDidFailToReceiveAdWithError(const char* error);
  virtual void IAdBannerActionShouldBegin();
  virtual void IAdBannerActionDidFinish();
  virtual void IAdInterstitialDidLoad();
  virtual void IAdInterstitialDidFailWithError(const char* error);
  virtual void IAdInterstitialActionShouldBegin();
  virtual void IAdInterstitialActionDidFinish();
};
