package com.cushion.game;

import java.io.File;
import org.libsdl.app.SDLActivity;

/**
 * The game's activity on SDL's Android glue. The game calls the host methods below by name
 * and signature from its own thread (keep them, and keep them as they are: the R8 rules and
 * the project checks name them); each is handed to the services on the interface thread.
 * The services' reports reach the game's bridge object "Sdk" through NativeBridge.
 */
public class CushionActivity extends SDLActivity implements HostServices.Callbacks {
    /** The game's bridge object, and the callbacks it offers. */
    static final String BRIDGE = "Sdk";

    private final HostServices services = new StandInServices(this, this);

    /** The native libraries, in load order; "main" holds the game and its entry point. */
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }

    // Host calls, from the game's thread.

    public void initSdk() {
        runOnUiThread(services::initSdk);
    }

    public void showBanner() {
        runOnUiThread(services::showBanner);
    }

    public void hideBanner() {
        runOnUiThread(services::hideBanner);
    }

    public void showInterstitial(int randomNum) {
        runOnUiThread(() -> services.showInterstitial(randomNum));
    }

    public void showRewardVideo() {
        runOnUiThread(services::showRewardVideo);
    }

    public void openRank() {
        runOnUiThread(services::openRank);
    }

    public void openReteGame() {
        runOnUiThread(services::openRateGame);
    }

    public void openMoreGames() {
        runOnUiThread(services::openMoreGames);
    }

    public void submitScoreToRank(int rankId, int score) {
        runOnUiThread(() -> services.submitScoreToRank(rankId, score));
    }

    public void signIn() {
        runOnUiThread(services::signIn);
    }

    public void showToastMsg(String msg) {
        runOnUiThread(() -> services.showToast(msg));
    }

    public void setBannerAlignType(int alignType) {
        runOnUiThread(() -> services.setBannerAlignType(alignType));
    }

    /**
     * The phone's trusted certificate authorities as a PEM file for the game's TLS library:
     * its path, or "" when there are none to be had. Answered on the game's thread, which
     * waits for it; the game asks once, before it goes online.
     */
    public String trustedCertificatesFile() {
        return TrustedCertificates.exportSystemStore(
                new File(getFilesDir(), TrustedCertificates.FILE));
    }

    // Reports of the services, from any thread.

    @Override
    public void videoWatched() {
        NativeBridge.sendMessage(BRIDGE, "SdkCallVideoSuccess");
    }

    @Override
    public void gamePaused() {
        NativeBridge.sendMessage(BRIDGE, "SdkCallPauseGame");
    }

    @Override
    public void gameResumed() {
        NativeBridge.sendMessage(BRIDGE, "SdkCallResumeGame");
    }

    @Override
    public void shareSucceeded() {
        NativeBridge.sendMessage(BRIDGE, "SdkCallShareSuccess");
    }

    @Override
    public void shareFailed() {
        NativeBridge.sendMessage(BRIDGE, "SdkCallShareFail");
    }
}
