package com.korvu.GameCenterX;

import hftest.CallLog;

// Test host: records every call with its arguments (hftest.CallLog) and answers what the test set.
public final class GameCenterXBridge {
    public static void setup() {
        CallLog.record("GameCenterXBridge.setup");
    }

    public static boolean isReady() {
        CallLog.record("GameCenterXBridge.isReady");
        return CallLog.answerBoolean("GameCenterXBridge.isReady");
    }

    public static void signIn() {
        CallLog.record("GameCenterXBridge.signIn");
    }

    public static void signOut() {
        CallLog.record("GameCenterXBridge.signOut");
    }

    public static void reSignIn() {
        CallLog.record("GameCenterXBridge.reSignIn");
    }

    public static void displayGameCenter() {
        CallLog.record("GameCenterXBridge.displayGameCenter");
    }

    public static void submitScore(String leaderboardId, int score) {
        CallLog.record("GameCenterXBridge.submitScore", leaderboardId, score);
    }

    public static void displayLeaderboard(String leaderboardId) {
        CallLog.record("GameCenterXBridge.displayLeaderboard", leaderboardId);
    }

    public static void unlock(String achievementId) {
        CallLog.record("GameCenterXBridge.unlock", achievementId);
    }

    public static void displayAchievements() {
        CallLog.record("GameCenterXBridge.displayAchievements");
    }

    public static void destroyGameCenterXBridge() {
        CallLog.record("GameCenterXBridge.destroyGameCenterXBridge");
    }


    public static native void GameCenterOnSignIn(boolean success);
    public static native void GameCenterOnSignOut(boolean success);
    public static native boolean isGameCenterSignedIn();
}
