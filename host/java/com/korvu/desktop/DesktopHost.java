package com.korvu.desktop;

import java.net.URI;
import java.util.ArrayList;
import java.util.List;

// The desktop player's stand-in for the phone's platform services. The game embeds a JVM with
// these classes on its class path and calls start(); the bridge classes beside this one answer
// the game's calls, and report back through the game's natives on the thread that called them
// (the game's rendering thread), so nothing here needs a lock of the game's.
//
// Settings are system properties (-D... when the VM is made):
//   hurufall.host.browser         command that opens a web address (default "xdg-open")
//   hurufall.host.facebook.token  the development account's access token
//   hurufall.host.facebook.id     the development account's user id
//   hurufall.host.video.delay     seconds until a requested video is ready (default 3)
public final class DesktopHost {
    private static final List<String> lines = new ArrayList<>();

    private DesktopHost() {}

    // Makes the VM find the game's natives (linked into the game's own program).
    public static void start() {
        System.loadLibrary("hurufall");
        log("desktop host started");
    }

    // One line of the host's log: standard error, and kept for whoever asks (the tests).
    public static synchronized void log(String line) {
        lines.add(line);
        System.err.println("hurufall host: " + line);
    }

    public static synchronized String[] takeLog() {
        String[] out = lines.toArray(new String[0]);
        lines.clear();
        return out;
    }

    public static String setting(String name, String fallback) {
        String value = System.getProperty(name);
        return value == null || value.isEmpty() ? fallback : value;
    }

    public static double numberSetting(String name, double fallback) {
        try {
            return Double.parseDouble(setting(name, Double.toString(fallback)));
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    // True for an absolute http or https address with a host.
    public static boolean isWebAddress(String address) {
        if (address == null) return false;
        try {
            URI uri = new URI(address);
            String scheme = uri.getScheme();
            return scheme != null && (scheme.equalsIgnoreCase("http") || scheme.equalsIgnoreCase("https"))
                    && uri.getHost() != null && !uri.getHost().isEmpty();
        } catch (Exception e) {
            return false;
        }
    }

    // Hands a web address to the system browser, as one argument of its own (no shell in between).
    public static void openInBrowser(String address) {
        if (!isWebAddress(address)) {
            log("refused to open an address that is not http or https");
            return;
        }
        String browser = setting("hurufall.host.browser", "xdg-open");
        try {
            new ProcessBuilder(browser, address).inheritIO().start();
            log("opened " + address);
        } catch (Exception e) {
            log("cannot start the browser: " + e.getMessage());
        }
    }
}
