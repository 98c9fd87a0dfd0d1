package hftest;

// Static methods for the embedded-VM tests of the JNI support.
public class JniProbe {
    public static int add(int a, int b) {
        return a + b;
    }

    public static boolean isReady() {
        return true;
    }

    public static String echo(String text) {
        return text;
    }

    // UTF-16 units, as Java counts them.
    public static int length(String text) {
        return text == null ? -1 : text.length();
    }

    public static int codePoints(String text) {
        return text.codePointCount(0, text.length());
    }

    public static String greeting() {
        return "Halo \uD83D\uDE00 kamu, caf\u00E9";
    }

    public static String loneSurrogate() {
        return "a\uD800b";
    }
}
