package com.korvu.AnalyticsX;

import hftest.CallLog;

// Test host: records every call with its arguments (hftest.CallLog) and answers what the test set.
public final class AnalyticsXBridge {
    public static void reportEvent(String category, String action, String label, String value) {
        CallLog.record("AnalyticsXBridge.reportEvent", category, action, label, value);
    }

    public static void destroyAnalyticsXBridge() {
        CallLog.record("AnalyticsXBridge.destroyAnalyticsXBridge");
    }


}
