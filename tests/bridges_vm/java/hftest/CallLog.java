package hftest;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// What the test host's bridge classes were asked to do, in order, and the answers they give.
// Each call is one line: the class's short name, a dot, the method, then every argument after a
// "|" ("AdMobXBridge.setAdUnitIdBanner|unit-7"); a null text shows as "<null>".
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, Boolean> booleans = new HashMap<>();
    private static final Map<String, String> texts = new HashMap<>();
    private static final Map<String, Boolean> throwing = new HashMap<>();

    private CallLog() {}

    public static synchronized void record(String call, Object... args) {
        StringBuilder line = new StringBuilder(call);
        for (Object arg : args) {
            line.append('|').append(arg == null ? "<null>" : arg.toString());
        }
        calls.add(line.toString());
        if (throwing.containsKey(call)) {
            throw new IllegalStateException("the test host was told to fail " + call);
        }
    }

    // The host method throws after recording its call.
    public static synchronized void setThrows(String call) {
        throwing.put(call, true);
    }

    // Everything recorded since the last drain.
    public static synchronized String[] drain() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static synchronized void setBoolean(String call, boolean value) {
        booleans.put(call, value);
    }

    public static synchronized boolean answerBoolean(String call) {
        Boolean value = booleans.get(call);
        return value != null && value;
    }

    // A null text makes the host answer null.
    public static synchronized void setText(String call, String value) {
        texts.put(call, value);
    }

    public static synchronized String answerText(String call) {
        return texts.containsKey(call) ? texts.get(call) : "";
    }

    public static synchronized void reset() {
        calls.clear();
        booleans.clear();
        texts.clear();
        throwing.clear();
    }

    // The game's natives are linked into the test program; this makes the VM look there.
    public static void loadGameLibrary() {
        System.loadLibrary("hurufall");
    }
}
