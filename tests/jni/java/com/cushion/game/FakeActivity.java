package com.cushion.game;

import android.app.Activity;
import java.util.ArrayList;
import java.util.List;

/**
 * The host activity as the game's tests see it: it records every host call, answers a
 * rewarded video from a thread of its own as the ad service does, and fails where told to.
 */
public class FakeActivity extends Activity {
    public final List<String> calls = new ArrayList<>();
    private final List<Thread> senders = new ArrayList<>();

    private synchronized void record(String call) {
        calls.add(call);
    }

    public synchronized String[] recorded() {
        return calls.toArray(new String[0]);
    }

    public void initSdk() { record("initSdk()"); }
    public void showBanner() { record("showBanner()"); }
    public void hideBanner() { record("hideBanner()"); }
    public void showInterstitial(int randomNum) { record("showInterstitial(" + randomNum + ")"); }
    public void openRank() { record("openRank()"); }
    public void openReteGame() { record("openReteGame()"); }

    public void openMoreGames() {
        record("openMoreGames()");
        throw new IllegalStateException("no store on this device");
    }

    public void submitScoreToRank(int rankId, int score) {
        record("submitScoreToRank(" + rankId + ", " + score + ")");
    }

    public void showToastMsg(String msg) { record("showToastMsg(" + msg + ")"); }
    public void setBannerAlignType(int alignType) { record("setBannerAlignType(" + alignType + ")"); }

    /** The video is watched at once; success is reported from another thread. */
    public void showRewardVideo() {
        record("showRewardVideo()");
        send("Sdk", "SdkCallVideoSuccess");
    }

    /** Sends a message to the game from a new Java thread. */
    public synchronized void send(String object, String method) {
        Thread sender = new Thread(() -> NativeBridge.sendMessage(object, method), "ads");
        senders.add(sender);
        sender.start();
    }

    /** Waits for every message sent so far to have been handed over. */
    public void joinSenders() throws InterruptedException {
        List<Thread> started;
        synchronized (this) {
            started = new ArrayList<>(senders);
        }
        for (Thread t : started) t.join();
    }

    public static String[] toasts() {
        synchronized (android.widget.Toast.shown) {
            return android.widget.Toast.shown.toArray(new String[0]);
        }
    }
}
