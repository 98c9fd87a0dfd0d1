package com.korvu.AdMobX;

import com.korvu.desktop.DesktopHost;

// Ads for the desktop player: no banners or boxes (they are only logged), and a rewarded video
// that becomes ready a few seconds after it is requested and, when shown, plays for a few
// seconds: open, start, reward, close. Time is the game's own, advanced by update(dt) on the
// rendering thread, so every event reaches the game there.
public final class AdMobXBridge {
    private static final double OPEN_AT = 0.2;
    private static final double START_AT = 0.6;
    private static final double REWARD_AT = 3.6;
    private static final double CLOSE_AT = 4.0;

    private static boolean loading;
    private static boolean ready;
    private static boolean playing;
    private static double clock;      // seconds since the request or since the show
    private static int nextEvent;     // 0 open, 1 start, 2 reward, 3 close
    private static boolean sendsReward = true;

    private AdMobXBridge() {}

    // The player watches to the end (true) or closes the video early, after it started (false).
    public static void setSendsReward(boolean value) {
        sendsReward = value;
    }

    public static void setAdUnitIdBanner(String unitId) { DesktopHost.log("ads: banner unit set"); }
    public static void setAdUnitIdBoxPause(String unitId) { DesktopHost.log("ads: pause box unit set"); }
    public static void setAdUnitIdBoxGameOver(String unitId) { DesktopHost.log("ads: game-over box unit set"); }
    public static void setAdUnitIdBoxExit(String unitId) { DesktopHost.log("ads: exit box unit set"); }
    public static void setAdUnitIdInterstitial(String unitId) { DesktopHost.log("ads: interstitial unit set"); }
    public static void setAdUnitIdRewardedVideo(String unitId) { DesktopHost.log("ads: rewarded video unit set"); }

    public static void showBannerTop() { DesktopHost.log("ads: banner at the top"); }
    public static void showBannerBottom() { DesktopHost.log("ads: banner at the bottom"); }
    public static void hideBanner() { DesktopHost.log("ads: banner hidden"); }
    public static void showBoxPause() { DesktopHost.log("ads: pause box shown"); }
    public static void hideBoxPause() { DesktopHost.log("ads: pause box hidden"); }
    public static void showBoxGameOver() { DesktopHost.log("ads: game-over box shown"); }
    public static void hideBoxGameOver() { DesktopHost.log("ads: game-over box hidden"); }
    public static void showBoxExit() { DesktopHost.log("ads: exit box shown"); }
    public static void hideBoxExit() { DesktopHost.log("ads: exit box hidden"); }
    public static void cacheInterstitial() { DesktopHost.log("ads: interstitial cached"); }
    public static void showInterstitial() { DesktopHost.log("ads: interstitial shown"); }

    public static void requestRewardedVideo() {
        if (playing || ready || loading) return;
        loading = true;
        clock = 0;
        DesktopHost.log("video: requested");
    }

    public static boolean isRewardedVideoReady() {
        return ready;
    }

    public static void showRewardedVideo() {
        if (!ready || playing) {
            DesktopHost.log("video: nothing to show");
            AdMobRewardedVideoDidFailToLoadWithError("no video is ready");
            return;
        }
        ready = false;
        playing = true;
        clock = 0;
        nextEvent = 0;
        DesktopHost.log("video: shown");
    }

    public static void update(float dt) {
        clock += dt;
        if (loading && clock >= DesktopHost.numberSetting("hurufall.host.video.delay", 3.0)) {
            loading = false;
            ready = true;
            DesktopHost.log("video: ready");
            AdMobRewardedVideoDidReceiveAd();
        }
        while (playing) {
            if (nextEvent == 0 && clock >= OPEN_AT) {
                nextEvent = 1;
                DesktopHost.log("video: open");
                AdMobRewardedVideoDidOpen();
            } else if (nextEvent == 1 && clock >= START_AT) {
                nextEvent = 2;
                DesktopHost.log("video: start");
                AdMobRewardedVideoDidStartPlaying();
            } else if (nextEvent == 2 && clock >= REWARD_AT) {
                nextEvent = 3;
                if (sendsReward) {
                    DesktopHost.log("video: reward");
                    AdMobRewardedVideoDidReward("coins", 25);
                }
            } else if (nextEvent == 3 && clock >= CLOSE_AT) {
                // Cleared first: the game asks for the next video from inside the close event.
                playing = false;
                DesktopHost.log("video: close");
                AdMobRewardedVideoDidClose();
            } else {
                break;
            }
        }
    }

    public static void destroyAdMobXBridge() {
        loading = ready = playing = false;
        DesktopHost.log("ads: gone");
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
