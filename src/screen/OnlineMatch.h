#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "match/CueController.h"
#include "online/MatchLink.h"
#include "online/OnlineClient.h"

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
/// level and pays no coins: it takes the level-complete signal before the match screen sees
/// it. A match the referee opened is reported to it.
///
/// It drives the online panels (both players, the stake, the side at the table), sends the
/// phrases this player picks and shows the opponent's in its bubble, and at the end opens
/// the winner screen on each side's shots and pots.
class OnlineMatch : public engine::Behaviour {
public:
    /// The match the next game scene plays, set when it was agreed or opened.
    struct Pending {
        std::string peer;  ///< the opponent's bare address
        int level = 1;
        bool iBreak = false;
        std::string refereeMatch;  ///< the referee's match id; empty for an invitation
        /// What the referee told when it opened the match: the stake each side put up and
        /// both balances with the stakes held; all 0 for an invitation.
        int stake = 0;
        long long coins = 0, opponentCoins = 0;
    };
    enum class Outcome { playing, won, lost, unfinished };
    /// Without a word from the opponent for this long (wall clock) the match is left.
    static constexpr double kSilenceSeconds = 60;

    static void setPending(std::optional<Pending> match) { pending_ = std::move(match); }
    /// Keeps what match messages come while no match is under way on `client`, for the next
    /// match: the other device's break may come before this device's scene is up.
    static void holdMatchMessages(online::OnlineClient& client);
    static const std::optional<Pending>& pending() { return pending_; }
    /// Adds the pending match to the game scene being built (and forgets it).
    static void joinIfPending();
    static OnlineMatch* current();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// From the motion watch: every ball of the shot in play is at rest on this device.
    void ballsAtRest();

    Outcome outcome() const { return outcome_; }
    /// Shots of the whole match, both sides.
    long shots() const;
    int level() const { return match_.level; }
    /// The largest distance between a ball here and the shooter's, over the match so far.
    double largestDifference() const { return largestDifference_; }
    /// Nothing can happen here until the opponent's device says something.
    bool waitingForOpponent() const;
    /// Leaves the match unfinished (the script ran out, the run's time is up).
    void abandon(const std::string& why);

private:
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
