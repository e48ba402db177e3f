#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "match/CueController.h"
#include "online/MatchLink.h"
#include "online/OnlineClient.h"

class WinnerScreen;

/// A match against a player on another device, as a behaviour of the game scene. On each
/// device its own player is side 1 and the opponent side 2, so `offlinePlayerTurn` 1 is
/// "my turn" and the match screen reads right; `offlineMode` is cleared, `roomOwner` is set
/// on the breaker's device only, and the cue controller's `isServer` is set only on the
/// device whose side is at the table, which shuts that device's aiming, power bar, spin and
/// ball in hand to everyone else.
///
/// The side at the table is authoritative. Its strike goes to the other device (MatchLink),
/// which plays it through the same strike on the next physics tick. When its balls rest it
/// judges the shot, sends where every ball lies and the verdict, and hands over. The other
/// device waits for its own balls to rest and for that message (in either order), logs how
/// far its balls lie from the shooter's, snaps them there, takes the verdict and runs the
/// same hand-over, so the lives, messages, ball in hand and level end are the same on both.
///
/// The level ends when the rack is cleared or the lives are out; the side that potted more
/// object balls wins, on a tie the one that potted the last. An online match unlocks no
/// level and pays no coins (the match screen asks `current()` before it does either). A
/// match the referee opened is reported to it.
///
/// It drives the online panels (both players, the stake, the side at the table), sends the
/// phrases this player picks and shows the opponent's in its bubble, and at the end opens
/// the winner screen on each side's shots and pots. There both players are offered a
/// rematch: when both ask, the game scene loads again for a match on the same level with
/// the other side breaking (a staked one opened anew with the referee, both stakes held
/// again); "Leave", the other side leaving, or no rematch within
/// `match::kRematchAnswerSeconds` of the first ask goes back to the menu.
class OnlineMatch : public engine::Behaviour {
public:
    /// The match the next game scene plays, set when it was agreed or opened.
    struct Pending {
        std::string peer;  ///< the opponent's bare address
        int level = 1;
        bool iBreak = false;
        /// The referee's match id; empty for a match agreed without it (the command line's).
        std::string refereeMatch;
        /// What the referee told when it opened the match: the stake each side put up and
        /// both balances with the stakes held; all 0 without the referee.
        int stake = 0;
        long long coins = 0, opponentCoins = 0;
        /// This device comes back into the match under way (the game was killed): it asks the
        /// other device where the match stands before anything is played.
        bool rejoin = false;
    };
    enum class Outcome { playing, won, lost, unfinished };
    /// Without a word from the opponent for this long (wall clock) the match is left.
    static constexpr double kSilenceSeconds = 60;

    static void setPending(std::optional<Pending> match) { pending_ = std::move(match); }
    /// Keeps what match messages come while no match is under way on `client`, for the next
    /// match: the other device's break may come before this device's scene is up.
    static void holdMatchMessages(online::OnlineClient& client);
    static const std::optional<Pending>& pending() { return pending_; }
    /// The match under way is kept here from its start to its end, so that a game killed
    /// in the middle of it goes back into it at the next sign-in.
    static constexpr const char* kSavedMatchKey = "OnlineMatchUnderway";
    /// A side away longer than this has lost the match by forfeit.
    static constexpr double kForfeitSeconds = 30;
    /// A sync not answered goes again this often (wall clock).
    static constexpr double kSyncAgainSeconds = 3;
    /// Each new session of `client` (the first sign-in, or one after a drop the server could
    /// not resume): a match under way re-announces this device to the referee and asks the
    /// other device where the match stands; with none under way, the saved one, if it is
    /// still fresh and this account's, is handed to `start`. The referee's results for the
    /// match under way end it.
    static void watchSessions(online::OnlineClient& client,
                              std::function<void(const Pending&)> start);
    /// The match kept in the prefs store for this account, if it may still go on; one that is
    /// stale, damaged or over is cleared with a log line.
    static std::optional<Pending> savedMatch(const online::OnlineClient& client);

    /// Adds the pending match to the game scene being built (and forgets it).
    static void joinIfPending();
    static OnlineMatch* current();
    /// The referee's paid result: the winner screen of that match, when it is open, shows the
    /// payout and this player's new balance; one that opens later finds them itself.
    static void showRecorded(const online::Matchmaking::Recorded& result);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// From the motion watch: every ball of the shot in play is at rest on this device.
    void ballsAtRest();

    Outcome outcome() const { return outcome_; }
    /// Shots of the whole match, both sides (of a rematch, its own).
    long shots() const;
    int level() const { return match_.level; }
    /// The referee's id of this match; empty for a direct one.
    const std::string& refereeMatch() const { return match_.refereeMatch; }
    /// The largest distance between a ball here and the shooter's, over the match so far.
    double largestDifference() const { return largestDifference_; }
    /// Nothing can happen here until the opponent's device says something.
    bool waitingForOpponent() const;
    /// Leaves the match unfinished (the script ran out, the run's time is up).
    void abandon(const std::string& why);

private:
    // Coming back after a new session (see OnlineMatchResume.cpp).
    /// The last position after a hand-over here, as this device counts ("my" is side 1).
    std::optional<online::MatchLink::Position> confirmed_;
    bool syncWanted_ = false;  ///< a sync is to go out once this table allows it
    std::chrono::steady_clock::time_point syncSent_;
    std::optional<long> syncOwed_;  ///< the other device asked from this shot
    std::optional<online::MatchLink::Position> positionHeard_;
    bool endedByReferee_ = false;
    std::function<void(const online::Matchmaking::Recorded&)> recordedBefore_;

    void listenForResume();
    /// Asks again where the match stands: this device's session is new.
    void resync();
    void resumeStep();
    /// A shot struck now would reach the other device: the link is up and nobody is asked
    /// where the match stands.
    bool mayPlayOn() const;
    /// No shot rolls or waits to be played here, and the last hand-over is done.
    bool settledHere() const;
    /// What this table shows may be sent, or replaced, as the match's last position.
    bool canSync() const;
    online::MatchLink::Position positionHere() const;
    /// Keeps the table after a hand-over as the position the match would go on from.
    void keepConfirmed();
    void answerSync(long theirLast);
    void takePosition(const online::MatchLink::Position& theirs);
    /// Puts this table, the counts and the turn where `mine` says (this device's view).
    void restore(const online::MatchLink::Position& mine);
    void takeRecorded(const online::Matchmaking::Recorded& recorded);
    /// Where each ball lies, to the thousandth, for the log.
    std::string tableText() const;
    void saveMatch() const;
    void forgetSavedMatch() const;

    // After the match: a rematch or leaving (see OnlineMatchRematch.cpp).
    long theirRematch_ = 0;  ///< the last shot of the match the other side asked a rematch after
    long theirLeave_ = 0;    ///< ... and left after
    bool rematchAsked_ = false, rematchAgreed_ = false, leaveSent_ = false;
    /// Without the match starting again by then (wall clock), this side leaves.
    std::optional<std::chrono::steady_clock::time_point> rematchLapses_;
    std::optional<float> menuAt_;  ///< game clock: back to the menu once "... left" was read
    /// The rematch agreed with `peer`, whose shots go on from `lastShot`.
    struct Rematch {
        std::string peer;
        long lastShot = 0;
    };
    static inline std::optional<Rematch> rematchAgreedWith_;

    long shotsBefore_ = 0;  ///< shots of the matches before this rematch

    bool staked() const { return !match_.refereeMatch.empty(); }
    /// Hears the other side's rematch and leave; a rematch's shots go on from its match's.
    void listenAfterMatch();
    void wireRematch(WinnerScreen& screen);
    /// What the other side said before this side's result was up.
    void showAnswersHeard();
    /// The scene goes: the other side hears of it unless a rematch follows.
    void leftAfterMatch();
    void askRematch();
    void heardRematch(long seq);
    void heardLeave(long seq);
    void rematchAgreed();
    void startRematch();
    /// Tells the other side and takes back an open with the referee; the screen goes home.
    void leaveAfterMatch();
    void afterMatchStep();
    /// The other side's answer counts only for the match that ended here.
    bool theyAsked() const;
    bool theyLeft() const;

    Pending match_;
    std::shared_ptr<online::MatchLink> link_;
    std::deque<online::MatchLink::Shot> shotsHeard_;
    /// Shots and rests come in as the other device plays them, which may be ahead of this
    /// one by several of its own shots: each waits here for its turn.
    std::deque<online::MatchLink::Rest> restsHeard_;
    bool myShotRolling_ = false;     ///< this device struck; its rest is to be sent
    bool theirShotRolling_ = false;  ///< a shot heard is being played; its rest is awaited
    bool theirBallsAtRest_ = false;  ///< ... and here its balls have come to rest
    long theirShot_ = 0;             ///< the number of the shot heard being played
    int pottedBefore_ = 0;           ///< object balls off the table at the strike
    int pots_[3] = {0, 0, 0};        ///< object balls potted by side 1 and side 2
    int shots_[3] = {0, 0, 0};       ///< shots struck by side 1 and side 2
    int lastPotSide_ = 0;
    bool firstFrame_ = true;
    double largestDifference_ = 0;
    Outcome outcome_ = Outcome::playing;
    std::chrono::steady_clock::time_point lastHeard_;

    static inline std::optional<Pending> pending_;
    static inline std::vector<online::Stanza> early_;
    static engine::Ref<OnlineMatch> current_;

    void listen();
    void showPanels();
    void showWinner(Outcome outcome);
    CueController* cue() const;
    bool myTurn() const;
    void heard() { lastHeard_ = std::chrono::steady_clock::now(); }
    void sendStrike(const CueController::Strike& strike);
    void playHeardShot();
    void sendRest();
    /// Takes the rest of the shot being played here, once both it and this table's balls
    /// are in.
    void takeRestHeard();
    void takeRest(const online::MatchLink::Rest& rest);
    /// Makes this table's potted balls those of the shooter's: a ball potted there is potted
    /// here by its nearest pocket; one potted here only is put back.
    void reconcilePots(const online::MatchLink::Rest& rest);
    void snapBalls(const online::MatchLink::Rest& rest);
    void afterHandOver(int shooterSide);
    void checkEnd();
    void finish(Outcome outcome);
};
