package android.util;

import java.util.ArrayList;
import java.util.List;

/** Desktop stand-in for the phone's log: records each line as "tag: text". */
public final class Log {
    public static final List<String> lines = new ArrayList<>();

    private Log() {}

    public static int i(String tag, String msg) {
        synchronized (lines) {
            lines.add(tag + ": " + msg);
        }
        return 0;
    }

    public static int w(String tag, String msg) {
        return i(tag, msg);
    }
}
