package android.app;

import android.content.Context;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/** Desktop stand-in for the phone's Activity: an interface thread that runs posted tasks. */
public class Activity extends Context {
    private final ExecutorService uiThread =
            Executors.newSingleThreadExecutor(r -> new Thread(r, "ui"));

    public void runOnUiThread(Runnable action) {
        uiThread.execute(action);
    }

    /** Waits until every task posted so far has run (test use). */
    public void drainUiThread() throws Exception {
        uiThread.submit(() -> {}).get(30, TimeUnit.SECONDS);
    }

    /** Ends the interface thread (test use: the VM outlives the test's activities). */
    public void finish() {
        uiThread.shutdown();
    }
}
