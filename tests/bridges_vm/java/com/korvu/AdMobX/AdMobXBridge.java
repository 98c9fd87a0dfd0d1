package com.korvu.AdMobX;

import hftest.CallLog;

// Test host: records every call with its arguments (hftest.CallLog) and answers what the test set.
public final class AdMobXBridge {
    public static void setAdUnitIdBanner(String unitId) {
        CallLog.record("AdMobXBridge.setAdUnitIdBanner", unitId);
    }

    public static void setAdUnitIdBoxPause(String unitId) {
        CallLog.record("AdMobXBridge.setAdUnitIdBoxPause", unitId);
    }

    public static void setAdUnitIdBoxGameOver(String unitId) {
        CallLog.record("AdMobXBridge.setAdUnitIdBoxGameOver", unitId);
    }

    public static void setAdUnitIdBoxExit(String unitId) {
        CallLog.record("AdMobXBridge.setAdUnitIdBoxExit", unitId);
    }

    public static void setAdUnitIdInterstitial(String unitId) {
        CallLog.record("AdMobXBridge.setAdUnitIdInterstitial", unitId);
    }

    public static void setAdUnitIdRewardedVideo(String unitId) {
        CallLog.record("AdMobXBridge.setAdUnitIdRewardedVideo", unitId);
    }

    public static void update(float dt) {
        CallLog.record("AdMobXBridge.update", dt);
    }

    public static void showBannerTop() {
        CallLog.record("AdMobXBridge.showBannerTop");
    }

    public static void showBannerBottom() {
        CallLog.record("AdMobXBridge.showBannerBottom");
    }

    public static void hideBanner() {
        CallLog.record("AdMobXBridge.hideBanner");
    }

    public static void showBoxPause() {
        CallLog.record("AdMobXBridge.showBoxPause");
    }

    public static void hideBoxPause() {
        CallLog.record("AdMobXBridge.hideBoxPause");
    }

    public static void showBoxGameOver() {
        CallLog.record("AdMobXBridge.showBoxGameOver");
    }

    public static void hideBoxGameOver() {
        CallLog.record("AdMobXBridge.hideBoxGameOver");
    }

    public static void showBoxExit() {
        CallLog.record("AdMobXBridge.showBoxExit");
    }

    public static void hideBoxExit() {
        CallLog.record("AdMobXBridge.hideBoxExit");
    }

    public static void cacheInterstitial() {
        CallLog.record("AdMobXBridge.cacheInterstitial");
    }

    public static void showInterstitial() {
        CallLog.record("AdMobXBridge.showInterstitial");
    }

    public static void requestRewardedVideo() {
        CallLog.record("AdMobXBridge.requestRewardedVideo");
    }

    public static boolean isRewardedVideoReady() {
        CallLog.record("AdMobXBridge.isRewardedVideoReady");
        return CallLog.answerBoolean("AdMobXBridge.isRewardedVideoReady");
    }

    public static void showRewardedVideo() {
        CallLog.record("AdMobXBridge.showRewardedVideo");
    }

    public static void destroyAdMobXBridge() {
        CallLog.record("AdMobXBridge.destroyAdMobXBridge");
    }


    public static native void AdMobBannerDidReceiveAd();
    public static native void AdMobBannerDidFailToReceiveAdWithError(String error);
    public static native void AdMobBannerWillPresentScreen();
    public static native void AdMobBannerWillDismissScreen();
    public static native void AdMobBannerWillLeaveApplication();
    public static native void AdMobInterstitialDidReceiveAd();
    public static native void AdMobInterstitialDidFailToReceiveAdWithError(String error);
    public static native void AdMobInterstitialWillPresentScreen();
    public static native void AdMobInterstitialWillDismissScreen();
    public static native void AdMobInterstitialWillLeaveApplication();
    public static native void AdMobRewardedVideoDidReceiveAd();
    public static native void AdMobRewardedVideoDidOpen();
    public static native void AdMobRewardedVideoDidStartPlaying();
    public static native void AdMobRewardedVideoDidClose();
    public static native void AdMobRewardedVideoWillLeaveApplication();
    public static native void AdMobRewardedVideoDidReward(String type, int amount);
    public static native void AdMobRewardedVideoDidFailToLoadWithError(String error);
    public static native int getDesignPivotBottom();
    public static native int getDesignAdMobHeight();
}
