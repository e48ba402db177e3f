package com.cushion.game;

import android.app.Activity;
import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.security.GeneralSecurityException;
import java.security.KeyStore;
import java.security.cert.CertificateFactory;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;

/**
 * The host activity as the game's tests see it: it records every host call, answers a
 * rewarded video from a thread of its own as the ad service does, exports trusted
 * authorities from a store of its own, and fails where told to.
 */
public class FakeActivity extends Activity {
    public final List<String> calls = new ArrayList<>();
    private final List<Thread> senders = new ArrayList<>();
    /** The stand-in for the phone's store of trusted authorities. */
    private final KeyStore authorities;

    public FakeActivity() throws GeneralSecurityException, IOException {
        authorities = KeyStore.getInstance("PKCS12");
        authorities.load(null, null);
    }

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

    /** The phone's export, from the fake's store. */
    public String trustedCertificatesFile() {
        record("trustedCertificatesFile()");
        return TrustedCertificates.export(
                authorities, new File(getFilesDir(), TrustedCertificates.FILE));
    }

    /** Puts a PEM certificate into the fake's store under `alias` ("system:..." or "user:..."). */
    public void trust(String alias, String pem) throws GeneralSecurityException {
        final byte[] bytes = pem.getBytes(StandardCharsets.US_ASCII);
        authorities.setCertificateEntry(alias,
                CertificateFactory.getInstance("X.509").generateCertificate(
                        new ByteArrayInputStream(bytes)));
    }

    public void distrust(String alias) throws GeneralSecurityException {
        authorities.deleteEntry(alias);
    }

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

    private CountDownLatch uiHeld = new CountDownLatch(0);

    /** Keeps the interface thread busy, so that tasks posted from now on wait. */
    public void holdUiThread() {
        final CountDownLatch held = new CountDownLatch(1);
        uiHeld = held;
        runOnUiThread(() -> {
            try {
                held.await();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        });
    }

    public void releaseUiThread() {
        uiHeld.countDown();
    }

    private volatile boolean flooding;
    private Thread flood;

    /**
     * Sends "SdkCallPauseGame" from a Java thread without pause until stopFlood; returns once
     * the first message went out.
     */
    public void startFlood() throws InterruptedException {
        flooding = true;
        final CountDownLatch started = new CountDownLatch(1);
        flood = new Thread(() -> {
            while (flooding) {
                NativeBridge.sendMessage("Sdk", "SdkCallPauseGame");
                started.countDown();
            }
        }, "flood");
        flood.start();
        started.await();
    }

    public void stopFlood() throws InterruptedException {
        flooding = false;
        flood.join();
    }

    public static String[] toasts() {
        synchronized (android.widget.Toast.shown) {
            return android.widget.Toast.shown.toArray(new String[0]);
        }
    }
}
