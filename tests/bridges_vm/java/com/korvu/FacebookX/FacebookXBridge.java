package com.korvu.FacebookX;

import hftest.CallLog;

// Test host: records every call with its arguments (hftest.CallLog) and answers what the test set.
public final class FacebookXBridge {
    public static boolean isLoggedIn() {
        CallLog.record("FacebookXBridge.isLoggedIn");
        return CallLog.answerBoolean("FacebookXBridge.isLoggedIn");
    }

    public static String getAccessToken() {
        CallLog.record("FacebookXBridge.getAccessToken");
        return CallLog.answerText("FacebookXBridge.getAccessToken");
    }

    public static String getFBId() {
        CallLog.record("FacebookXBridge.getFBId");
        return CallLog.answerText("FacebookXBridge.getFBId");
    }

    public static void openInviteDialog() {
        CallLog.record("FacebookXBridge.openInviteDialog");
    }

    // The handle of the last login or request, for answering later with answerLogin/answerRequest.
    private static long lastLogin;
    private static long lastRequest;

    public static void login(long callback) {
        CallLog.record("FacebookXBridge.login");
        lastLogin = callback;
        if (CallLog.answerBoolean("FacebookXBridge.login.succeeds")) {
            CallLog.setBoolean("FacebookXBridge.isLoggedIn", true);
            LoginCallback(callback, 200);
        }
    }

    public static void answerLogin(int code) {
        LoginCallback(lastLogin, code);
    }

    public static void sendRequest(long callback, int type, String text1, String text2) {
        CallLog.record("FacebookXBridge.sendRequest", type, text1, text2);
        lastRequest = callback;
    }

    public static void answerRequest(int code) {
        SendRequestCallback(lastRequest, code);
    }

    // Answers with a handle the game never gave out.
    public static void answerRequestWithHandle(long handle, int code) {
        SendRequestCallback(handle, code);
    }

    public static void logout() {
        CallLog.record("FacebookXBridge.logout");
        CallLog.setBoolean("FacebookXBridge.isLoggedIn", false);
    }


    public static native void LoginCallback(long callback, int code);
    public static native void SendRequestCallback(long callback, int code);
}
