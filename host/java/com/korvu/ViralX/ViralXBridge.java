package com.korvu.ViralX;

import com.korvu.desktop.DesktopHost;

// Sharing for the desktop player: shares and notifications go to the host's log; web pages open
// in the system browser, http and https addresses only.
public final class ViralXBridge {
    private ViralXBridge() {}

    public static void shareScore(String text) {
        DesktopHost.log("share: " + text + " (picture " + getScreenShotPanelScore() + ")");
    }

    public static void goToRate() { DesktopHost.log("share: rate " + getAndroidAppId()); }

    public static void goToLike() { DesktopHost.log("share: like"); }

    public static void goToPrivacyPolicy() { DesktopHost.openInBrowser(getPrivacyPolicyUrl()); }

    public static void goToSite(String address) { DesktopHost.openInBrowser(address); }

    public static void goToMoreGames() { DesktopHost.log("share: more games of " + getAndroidAppId()); }

    public static void offerToRate() { DesktopHost.log("share: offer to rate"); }

    public static void offerToLike() { DesktopHost.log("share: offer to like"); }

    // No other apps on the desktop.
    public static boolean isAppInstalled(String packageName) { return false; }

    public static void openInAppSheet(String appId) { DesktopHost.log("share: store sheet " + appId); }

    public static void openApp(String packageName) { DesktopHost.log("share: open app " + packageName); }

    public static void triggerNotification(String text, int number) {
        DesktopHost.log("notification " + number + ": " + text);
    }

    public static void destroyViralXBridge() { DesktopHost.log("share: gone"); }

    public static native void ViralOnRated();
    public static native void ViralOnLiked();
    public static native String getScreenShotPanelScore();
    public static native String getScreenShotPanelTitle();
    public static native String getAndroidAppId();
    public static native String getPrivacyPolicyUrl();
    public static native boolean isSceneReady();
}
