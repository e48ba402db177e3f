package com.cushion.game;

import android.content.Context;
import android.util.Log;
import android.widget.Toast;

/**
 * The services until a real ad and store SDK is dropped in: each call is logged and shown as
 * a short toast, so a tester sees every request the game makes. A rewarded video counts as
 * watched at once, so the reward path can be tried on a phone.
 */
public final class StandInServices implements HostServices {
    private static final String TAG = "cushion-host";

    private final Context context;
    private final Callbacks callbacks;

    public StandInServices(Context context, Callbacks callbacks) {
        this.context = context;
        this.callbacks = callbacks;
    }

    private void tell(String what) {
        Log.i(TAG, what);
        Toast.makeText(context, what, Toast.LENGTH_SHORT).show();
    }

    @Override
    public void initSdk() {
        Log.i(TAG, "initSdk");
    }

    @Override
    public void showBanner() {
        tell("banner shown");
    }

    @Override
    public void hideBanner() {
        Log.i(TAG, "banner hidden");
    }

    @Override
    public void showInterstitial(int randomNum) {
        tell("interstitial ad");
    }

    @Override
    public void showRewardVideo() {
        tell("rewarded video watched");
        callbacks.videoWatched();
    }

    @Override
    public void openRank() {
        tell("ranking");
    }

    @Override
    public void openRateGame() {
        tell("rating");
    }

    @Override
    public void openMoreGames() {
        tell("more games");
    }

    @Override
    public void submitScoreToRank(int rankId, int score) {
        Log.i(TAG, "score " + score + " for ranking " + rankId);
    }

    @Override
    public void showToast(String msg) {
        Toast.makeText(context, msg, Toast.LENGTH_SHORT).show();
    }

    @Override
    public void setBannerAlignType(int alignType) {
        Log.i(TAG, "banner alignment " + alignType);
    }

    @Override
    public void signIn() {
        Log.i(TAG, "sign-in: no games service; the game signs in to its own server");
    }
}
