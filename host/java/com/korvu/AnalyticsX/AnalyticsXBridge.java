package com.korvu.AnalyticsX;

import com.korvu.desktop.DesktopHost;

// Analytics for the desktop player: every event goes to the host's log.
public final class AnalyticsXBridge {
    private AnalyticsXBridge() {}

    public static void reportEvent(String category, String action, String label, String value) {
        DesktopHost.log("analytics: " + category + " / " + action + " / " + label + " / " + value);
    }

    public static void destroyAnalyticsXBridge() {
        DesktopHost.log("analytics: gone");
    }
}
