package com.cushion.game;

/**
 * The native services behind the game's host calls: ads, ranking, rating, more games and
 * toasts. One implementation serves at a time; a real ad or store SDK takes the stand-in's
 * place by implementing this and nothing else. Every method is called on the interface
 * thread. What the game must hear back goes through {@link Callbacks}, from any thread.
 */
public interface HostServices {
    /** What the services report back to the game. */
    interface Callbacks {
        /** A rewarded video was watched to the end: the game grants its reward. */
        void videoWatched();

        /** The services cover the game (a full-screen ad opens) or give it back. */
        void gamePaused();

        void gameResumed();

        void shareSucceeded();

        void shareFailed();
    }

    void initSdk();

    void showBanner();

    void hideBanner();

    /** @param randomNum the game passes 0 */
    void showInterstitial(int randomNum);

    void showRewardVideo();

    void openRank();

    void openRateGame();

    void openMoreGames();

    void submitScoreToRank(int rankId, int score);

    void showToast(String msg);

    /** @param alignType 0 to 2 along the bottom (middle, left, right), 3 to 5 along the top */
    void setBannerAlignType(int alignType);

    /**
     * The player signs in to play online: a platform games service signs the player in to
     * itself here. The game signs in to its own server whatever the service does.
     */
    void signIn();
}
