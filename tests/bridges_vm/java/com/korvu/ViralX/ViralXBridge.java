package com.korvu.ViralX;

import hftest.CallLog;

// Test host: records every call with its arguments (hftest.CallLog) and answers what the test set.
public final class ViralXBridge {
    public static void shareScore(String text) {
        CallLog.record("ViralXBridge.shareScore", text);
    }

    public static void goToRate() {
        CallLog.record("ViralXBridge.goToRate");
    }

    public static void goToLike() {
        CallLog.record("ViralXBridge.goToLike");
    }

    public static void goToPrivacyPolicy() {
        CallLog.record("ViralXBridge.goToPrivacyPolicy");
    }

    public static void goToSite(String address) {
        CallLog.record("ViralXBridge.goToSite", address);
    }

    public static void goToMoreGames() {
        CallLog.record("ViralXBridge.goToMoreGames");
    }

    public static void offerToRate() {
        CallLog.record("ViralXBridge.offerToRate");
    }

    public static void offerToLike() {
        CallLog.record("ViralXBridge.offerToLike");
    }

    public static boolean isAppInstalled(String packageName) {
        CallLog.record("ViralXBridge.isAppInstalled", packageName);
        return CallLog.answerBoolean("ViralXBridge.isAppInstalled");
    }

    public static void openInAppSheet(String appId) {
        CallLog.record("ViralXBridge.openInAppSheet", appId);
    }

    public static void openApp(String packageName) {
        CallLog.record("ViralXBridge.openApp", packageName);
    }

    public static void triggerNotification(String text, int number) {
        CallLog.record("ViralXBridge.triggerNotification", text, number);
    }

    public static void destroyViralXBridge() {
        CallLog.record("ViralXBridge.destroyViralXBridge");
    }


    public static native void ViralOnRated();
    public static native void ViralOnLiked();
    public static native String getScreenShotPanelScore();
    public static native String getScreenShotPanelTitle();
    public static native String getAndroidAppId();
    public static native String getPrivacyPolicyUrl();
    public static native boolean isSceneReady();
}
