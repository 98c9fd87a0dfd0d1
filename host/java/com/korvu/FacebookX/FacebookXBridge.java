package com.korvu.FacebookX;

import com.korvu.desktop.DesktopHost;

// Facebook for the desktop player: a login always succeeds, at once, with the development
// account (its token is a setting the development server's Graph stand-in accepts). Invites and
// game requests have no meaning here, so those two methods are left out and the game's calls to
// them do nothing. The token is never logged.
public final class FacebookXBridge {
    private static boolean loggedIn;

    private FacebookXBridge() {}

    public static void login(long callback) {
        loggedIn = true;
        DesktopHost.log("facebook: logged in with the development account");
        LoginCallback(callback, 200);
    }

    public static void logout() {
        loggedIn = false;
        DesktopHost.log("facebook: logged out");
    }

    public static boolean isLoggedIn() { return loggedIn; }

    public static String getAccessToken() {
        return loggedIn ? DesktopHost.setting("hurufall.host.facebook.token", "hurufall-dev-facebook-token") : "";
    }

    public static String getFBId() {
        return loggedIn ? DesktopHost.setting("hurufall.host.facebook.id", "100000000000001") : "";
    }

    public static native void LoginCallback(long callback, int code);
    public static native void SendRequestCallback(long callback, int code);
}
