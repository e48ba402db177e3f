#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace referee {

/// A match as the referee opened it.
struct MatchRecord {
    std::string id;            ///< 32 hex digits, also the room's node
    std::string firstPlayer;   ///< bare JID of the side that waited longest
    std::string secondPlayer;  ///< bare JID
    std::string breaker;       ///< bare JID of the side that breaks
    int level = 1;
    std::int64_t openedAt = 0;  ///< seconds since the epoch
    int stake = 0;              ///< coins held from each side while the match is open
};

/// A match's end, recorded once.
struct ResultRecord {
    std::string matchId;
    std::string winner;  ///< bare JID of one of the two players, "" for none
    std::string rule;    ///< how it was decided: referee_protocol::kRule*
    std::int64_t recordedAt = 0;
    std::int64_t payout = 0;  ///< what the winner was paid, set by the store
};

/// A player's standing, counted from the recorded results.
struct PlayerRecord {
    std::string jid;
    int matches = 0;
    int wins = 0;
    int losses = 0;
};

/// Where the referee keeps players, their coins, matches and results. Every call is one
/// transaction and returns false (with a log line on stderr) when the storage fails; a result
/// can be recorded once per match, and the players' counts and coins move with it in the same
/// transaction, so a stake is held once and paid once. An account the store has never seen
/// has referee_protocol::kStartingCoins. Opening a store brings its tables to kStoreVersion.
/// Used from one thread.
class RefereeStore {
public:
    virtual ~RefereeStore() = default;
    /// Adds the match and its two players (if new) and holds the stake from each player's
    /// balance; false, with nothing changed, when the id exists or a balance is below the stake.
    virtual bool addMatch(const MatchRecord& match) = 0;
    /// Records the result, counts it for both players and pays the stakes out: both to the
    /// winner, each back to its owner when there is none. False when the match is unknown or
    /// already has a result, which is then left as it was.
    virtual bool recordResult(const ResultRecord& result) = 0;
    virtual std::optional<MatchRecord> match(const std::string& id) = 0;
    virtual std::optional<ResultRecord> result(const std::string& matchId) = 0;
    /// A player the store has never seen reads as all zeros.
    virtual std::optional<PlayerRecord> player(const std::string& jid) = 0;
    /// The coins of the account, stakes held in open matches taken off.
    virtual std::optional<std::int64_t> balance(const std::string& jid) = 0;
    /// The matches that have no result yet, oldest first.
    virtual std::vector<MatchRecord> openMatches() = 0;
};

/// Opens the store that `where` names: "postgresql://..." (or any libpq connection string
/// starting "postgres") for PostgreSQL, anything else is an SQLite file path, created with its
/// tables when missing. nullptr and the reason in `error` when it cannot be opened.
std::unique_ptr<RefereeStore> openRefereeStore(const std::string& where, std::string& error);

}  // namespace referee
