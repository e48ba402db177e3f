package android.widget;

import android.content.Context;
import java.util.ArrayList;
import java.util.List;

/** Desktop stand-in for the phone's Toast: records what was shown, and on which thread. */
public class Toast {
    public static final int LENGTH_SHORT = 0;
    public static final List<String> shown = new ArrayList<>();

    private final CharSequence text;
    private final int duration;

    private Toast(CharSequence text, int duration) {
        this.text = text;
        this.duration = duration;
    }

    public static Toast makeText(Context context, CharSequence text, int duration) {
        if (context == null) throw new IllegalArgumentException("no context");
        return new Toast(text, duration);
    }

    public void show() {
        synchronized (shown) {
            shown.add(text + "/" + duration + " on " + Thread.currentThread().getName());
        }
    }
}
