package com.korvu.GameCenterX;

import com.korvu.desktop.DesktopHost;

// Play Games for the desktop player: signing in and out always works and is answered at once;
// scores and achievements go to the host's log.
public final class GameCenterXBridge {
    private static boolean signedIn;

    private GameCenterXBridge() {}

    public static void setup() { DesktopHost.log("games: set up"); }

    public static boolean isReady() { return true; }

    public static void signIn() {
        signedIn = true;
        DesktopHost.log("games: signed in");
        GameCenterOnSignIn(true);
    }

    public static void signOut() {
        signedIn = false;
        DesktopHost.log("games: signed out");
        GameCenterOnSignOut(true);
    }

    // At launch: sign in again when the player was signed in last time.
    public static void reSignIn() {
        if (isGameCenterSignedIn()) signIn();
    }

    public static void displayGameCenter() { DesktopHost.log("games: shown"); }

    public static void submitScore(String leaderboardId, int score) {
        DesktopHost.log("games: score " + score + " to " + leaderboardId);
    }

    public static void displayLeaderboard(String leaderboardId) { DesktopHost.log("games: leaderboard " + leaderboardId); }

    public static void unlock(String achievementId) { DesktopHost.log("games: unlocked " + achievementId); }

    public static void displayAchievements() { DesktopHost.log("games: achievements shown"); }

    public static void destroyGameCenterXBridge() { DesktopHost.log("games: gone"); }

    public static native void GameCenterOnSignIn(boolean success);
    public static native void GameCenterOnSignOut(boolean success);
    public static native boolean isGameCenterSignedIn();
}
