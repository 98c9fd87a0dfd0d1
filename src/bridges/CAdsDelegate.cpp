/*
 * Swallows the ad events it receives: no body here touches any state or reads its error text, so a
 * null error does no harm.
 */
#include "bridges/CAdsDelegate.h"

// All of these are deliberately empty: nothing in the game reacts to banner or interstitial events.
void CAdsDelegate::AdMobBannerDidReceiveAd() {}
void CAdsDelegate::AdMobBannerDidFailToReceiveAdWithError(const char* error) {}
void CAdsDelegate::AdMobBannerWillLeaveApplication() {}
void CAdsDelegate::AdMobInterstitialDidReceiveAd() {}
void CAdsDelegate::AdMobInterstitialDidFailToReceiveAdWithError(const char* error) {}
void CAdsDelegate::AdMobInterstitialWillLeaveApplication() {}

// These are new virtuals, not overrides, so a caller holding only an AdMobXDelegate pointer cannot
// reach them.
void CAdsDelegate::IAdBannerDidLoadAd() {}
void CAdsDelegate::IAdBannerDidFailToReceiveAdWithError(const char* error) {}
void CAdsDelegate::IAdBannerActionShouldBegin() {}
void CAdsDelegate::IAdBannerActionDidFinish() {}
void CAdsDelegate::IAdInterstitialDidLoad() {}
void CAdsDelegate::IAdInterstitialDidFailWithError(const char* error) {}
void CAdsDelegate::IAdInterstitialActionShouldBegin() {}
void CAdsDelegate::IAdInterstitialActionDidFinish() {}
