#pragma once

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "online/MatchLink.h"
#include "online/Matchmaking.h"
#include "online/OnlineClient.h"

/// One headless player of the load test, as the game plays online: it makes its account,
/// signs in, tells the referee it is here, asks its coin balance and an opponent, and plays
/// the match it gets over MatchLink.
/// The shooter lines up (an aim every 1/kAimPerSecond s), strikes (the shot), waits while the
/// balls roll and sends where they came to rest; the turn then passes to the other side, which
/// starts lining up at once. When told to stop it strikes no more, and later reports the
/// match (the breaker wins, the shots both sides counted), waits for the referee's record and
/// asks its balance again.
///
/// Everything it does happens in `tick`, which must always be called from the same thread
/// (the network library's objects belong to the thread that runs them). `now` is seconds on
/// one steady clock shared by every player, so a shot's send and arrival times compare.
class LoadPlayer {
public:
    struct Pace {
        double shotEvery = 4;  ///< seconds from a turn's start to its strike, on average
        double roll = 1.5;     ///< seconds from the strike to the rest
    };
    enum class Stage { signingUp, seeking, playing, reported, recorded, done, failed };
    /// A message this player sent or took, by the shot it belongs to.
    struct Stamp {
        long seq = 0;
        double at = 0;
    };

    LoadPlayer(online::Endpoint server, std::string name, std::string password, Pace pace,
               unsigned seed);

    void tick(double now);
    /// No turn starts from now on; a shot already struck still gets its rest.
    void stopPlaying() { stopped_ = true; }
    /// Reports the match's end to the referee (once; nothing when no match was opened).
    void report();

    Stage stage() const { return stage_; }
    /// The account's bare address once signed in.
    const std::string& jid() const { return client_.jid(); }
    /// Why the player gave up, for the report; empty unless `failed`.
    const std::string& failure() const { return failure_; }
    const std::optional<online::Matchmaking::Match>& match() const { return match_; }
    /// The rule the referee recorded the match under; empty until it did.
    const std::string& recordedRule() const { return recordedRule_; }
    /// The coin balance the referee gave before the match and after its record.
    std::optional<long> coinsBefore() const { return coinsBefore_; }
    std::optional<long> coinsAfter() const { return coinsAfter_; }

    const std::vector<Stamp>& shotsSent() const { return shotsSent_; }
    const std::vector<Stamp>& shotsTaken() const { return shotsTaken_; }
    int restsSent() const { return restsSent_; }
    int restsTaken() const { return restsTaken_; }
    int aimsSent() const { return aimsSent_; }
    int aimsTaken() const { return aimsTaken_; }
    /// Seconds from this player's rest to the first aim of the other side's turn heard back.
    const std::vector<double>& handOverRoundTrips() const { return roundTrips_; }

private:
    online::OnlineClient client_;
    std::string name_, password_;
    Pace pace_;
    std::mt19937 random_;
    Stage stage_ = Stage::signingUp;
    std::string failure_;
    bool started_ = false;
    bool stopped_ = false;
    bool askedBalance_ = false;
    double balanceAskedAt_ = 0;
    bool sought_ = false;

    std::optional<online::Matchmaking::Match> match_;
    std::unique_ptr<online::MatchLink> link_;
    bool myTurn_ = false;
    double strikeAt_ = 0, restAt_ = 0;
    bool struck_ = false;
    double lastAim_ = -1e9;
    double aimX_ = 1, aimY_ = 0;
    std::optional<double> waitingSince_;  ///< our rest went; the other side's first aim is due
    std::string recordedRule_;
    std::optional<long> coinsBefore_, coinsAfter_;

    std::vector<Stamp> shotsSent_, shotsTaken_;
    int restsSent_ = 0, restsTaken_ = 0, aimsSent_ = 0, aimsTaken_ = 0;
    std::vector<double> roundTrips_;
    double now_ = 0;

    void onStatus(online::OnlineClient::Status status);
    void onMatch(const online::Matchmaking::Match& match);
    /// Takes the referee's balances, refusals and record of the match; false for anything
    /// else, which the client's own models take.
    bool takeReferee(const online::Stanza& stanza);
    void seek();
    void sendToReferee(online::Stanza payload);
    std::string referee() const;
    void beginTurn();
    void play();
    void fail(std::string why);
};
