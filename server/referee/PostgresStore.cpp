/*
 * Keeps matches, results, player counts and coin balances in PostgreSQL over one connection.
 * open() connects, creates the tables and migrates them before it hands out a store. A match moves
 * coins in two steps: addMatch takes the stake from both players, and recordResult later pays it
 * out. Each of these runs as one transaction, so a failure part way leaves neither coins nor
 * counts half changed. The readers run single statements outside a transaction.
 */
#include "referee/PostgresStore.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "online/RefereeProtocol.h"
#include "referee/storeSchema.h"

namespace referee {
namespace {

// One statement's outcome, cleared on every path. Parameters go as text, which PostgreSQL
// casts to the columns' types.
class Query {
public:
    // The pointers borrow from the strings in parameters, which live until the call returns.
    // PQexecParams accepts a single statement; use script for several.
    Query(PGconn* db, const char* sql, const std::vector<std::string>& parameters = {}) {
        std::vector<const char*> values;
        for (const auto& p : parameters) values.push_back(p.c_str());
        result_ = PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    }
    ~Query() { PQclear(result_); }
    // A copy would clear the same result twice.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const {
        // Statements that return rows and those that do not report success with different codes.
        auto status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    int rows() const { return PQntuples(result_); }
    // The count arrives as text; a command that has none yields 0.
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    std::string text(int column, int row = 0) const { return PQgetvalue(result_, row, column); }
    std::int64_t number(int column, int row = 0) const {
        return std::atoll(PQgetvalue(result_, row, column));
    }

private:
    PGresult* result_ = nullptr;
};

// Prints the error before the rollback, because the next command on the connection replaces the
// message. It returns false so that callers can end with it directly.
bool fail(PGconn* db, const char* what) {
    std::fprintf(stderr, "referee: PostgreSQL failed to %s: %s\n", what, PQerrorMessage(db));
    PQclear(PQexec(db, "ROLLBACK"));
    return false;
}

// Several statements at once, which only the simple query protocol takes.
bool script(PGconn* db, const char* sql) {
    PGresult* result = PQexec(db, sql);
    // PQexec stops at the first error and otherwise returns the last statement's result. A script
    // must therefore not end in a statement that returns rows, or it would count as failed.
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

// matchFrom reads these columns by position, so the order here and the indexes there have to
// change together.
constexpr const char* kMatchColumns =
    "id, first_player, second_player, breaker, level, opened_at, stake";

MatchRecord matchFrom(const Query& rows, int row) {
    return MatchRecord{rows.text(0, row),
                       rows.text(1, row),
                       rows.text(2, row),
                       rows.text(3, row),
                       static_cast<int>(rows.number(4, row)),
                       rows.number(5, row),
                       static_cast<int>(rows.number(6, row))};
}

// Brings the tables to kStoreVersion. Referees sharing the database take turns: the lock on
// the version table holds a second one back until the first has committed.
bool migrate(PGconn* db) {
    // The lock is held until the transaction ends. The version is read only after it is granted,
    // so a referee that had to wait sees what the first one committed and does not repeat its
    // steps.
    if (!Query(db, "BEGIN").ok() || !Query(db, "LOCK TABLE schema_version").ok())
        return fail(db, "begin reading the schema version");
    Query read(db, "SELECT version FROM schema_version");
    if (!read.ok()) return fail(db, "read the schema version");
    // A table without a row counts as version 1.
    int version = read.rows() > 0 ? static_cast<int>(read.number(0)) : 1;
    if (version > kStoreVersion) {
        std::fprintf(stderr,
                     "referee: the database is of version %d, newer than this referee's %d\n",
                     version, kStoreVersion);
        return fail(db, "use a newer schema");
    }
    // Entry step - 1 leads from version step to step + 1: going from 1 to 3 runs entries 0 and 1.
    // The steps share the transaction, so a failing one undoes those before it.
    for (int step = version; step < kStoreVersion; ++step) {
        if (!script(db, kStoreMigrations[step - 1])) return fail(db, "migrate the schema");
    }
    // Deleting before inserting keeps the table at a single row.
    if (version < kStoreVersion && (!Query(db, "DELETE FROM schema_version").ok() ||
                                    !Query(db, "INSERT INTO schema_version (version) VALUES ($1)",
                                           {std::to_string(kStoreVersion)})
                                         .ok()))
        return fail(db, "write the schema version");
    return Query(db, "COMMIT").ok() || fail(db, "commit the schema");
}

}  // namespace

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& connection,
                                                   std::string& error) {
    PGconn* db = PQconnectdb(connection.c_str());
    // A failed attempt still returns a connection object, which holds the message and has to be
    // freed.
    if (PQstatus(db) != CONNECTION_OK) {
        error = std::string("cannot connect to the referee's PostgreSQL database: ") +
                PQerrorMessage(db);
        PQfinish(db);
        return nullptr;
    }
    // From here the store owns the connection, and the early return below closes it through the
    // destructor.
    std::unique_ptr<PostgresStore> store(new PostgresStore(db));
    // Quiet the schema's "already exists, skipping" notices.
    PQclear(PQexec(db, "SET client_min_messages = warning"));
    // The schema goes first because migrate locks schema_version, which must exist by then.
    if (!script(db, kStoreSchema) || !migrate(db)) {
        error = std::string("cannot set up the referee's PostgreSQL tables: ") + PQerrorMessage(db);
        return nullptr;
    }
    return store;
}

PostgresStore::~PostgresStore() { PQfinish(db_); }

// Opens a match and holds both stakes, or changes nothing. False covers database errors as well as
// refusals: an id already in use, or a player with too few coins.
bool PostgresStore::addMatch(const MatchRecord& match) {
    if (!Query(db_, "BEGIN").ok()) return fail(db_, "begin adding a match");
    const std::string startingCoins = std::to_string(online::referee_protocol::kStartingCoins);
    // The balance rows must exist before the stakes are held, since an update of a missing row
    // changes nothing and the match would be refused. Existing rows are left alone, so the
    // starting coins are given once.
    for (const auto* jid : {&match.firstPlayer, &match.secondPlayer}) {
        if (!Query(db_, "INSERT INTO players (jid) VALUES ($1) ON CONFLICT (jid) DO NOTHING",
                   {*jid})
                 .ok())
            return fail(db_, "add a player");
        if (!Query(db_,
                   "INSERT INTO balances (jid, coins) VALUES ($1, $2) ON CONFLICT (jid) DO NOTHING",
                   {*jid, startingCoins})
                 .ok())
            return fail(db_, "add a balance");
    }
    Query insert(
        db_,
        "INSERT INTO matches (id, first_player, second_player, breaker, level, "
        "opened_at, stake) VALUES ($1, $2, $3, $4, $5, $6, $7) "
        "ON CONFLICT (id) DO NOTHING",
        {match.id, match.firstPlayer, match.secondPlayer, match.breaker,
         std::to_string(match.level), std::to_string(match.openedAt), std::to_string(match.stake)});
    if (!insert.ok()) return fail(db_, "add a match");
    bool added = insert.changed() == 1;
    for (const auto* jid : {&match.firstPlayer, &match.secondPlayer}) {
        if (!added) break;
        // Test and deduction are one statement, so two referees cannot both spend the same coins.
        // With 30 coins and a stake of 50 no row changes and added turns false.
        Query hold(db_,
                   "UPDATE balances SET coins = coins - $1::bigint "
                   "WHERE jid = $2::text AND coins >= $1::bigint",
                   {std::to_string(match.stake), *jid});
        if (!hold.ok()) return fail(db_, "hold a stake");
        added = hold.changed() == 1;
    }
    if (!added) {
        // Also gives back the first player's stake when the second could not pay.
        Query(db_, "ROLLBACK");
        return false;
    }
    if (!Query(db_, "COMMIT").ok()) return fail(db_, "commit a match");
    return true;
}

// Records a result and settles the match in one transaction. False means an error, or that there
// was nothing to record.
bool PostgresStore::recordResult(const ResultRecord& result) {
    if (!Query(db_, "BEGIN").ok()) return fail(db_, "begin recording a result");
    // No row is inserted when the match is unknown, the winner did not play in it, or it already
    // has a result. Leaving here in those cases keeps a repeated report from counting or paying
    // twice. The payout noted is both stakes together, or 0 when nobody won.
    Query insert(db_,
                 "INSERT INTO results (match_id, winner, rule, recorded_at, payout) "
                 "SELECT id, $1::text, $2::text, $3::bigint, "
                 "CASE WHEN $1::text = '' THEN 0 ELSE 2 * stake END "
                 "FROM matches WHERE id = $4::text "
                 "AND ($1::text = '' OR $1::text IN (first_player, second_player)) "
                 "ON CONFLICT (match_id) DO NOTHING",
                 {result.winner, result.rule, std::to_string(result.recordedAt), result.matchId});
    if (!insert.ok()) return fail(db_, "record a result");
    if (insert.changed() != 1) {
        Query(db_, "ROLLBACK");
        return false;
    }
    // Without a winner just the number of matches goes up, with neither a win nor a loss.
    Query count(db_,
                "UPDATE players SET matches = matches + 1, "
                "wins = wins + CASE WHEN jid = $1::text THEN 1 ELSE 0 END, "
                "losses = losses + CASE WHEN $1::text <> '' AND jid <> $1::text THEN 1 ELSE 0 END "
                "WHERE jid IN (SELECT first_player FROM matches WHERE id = $2::text "
                "UNION SELECT second_player FROM matches WHERE id = $2::text)",
                {result.winner, result.matchId});
    if (!count.ok()) return fail(db_, "count a result");
    // The stakes were taken when the match was added. Two players with 100 coins and a stake of 50
    // stand at 50 each: the winner gets 100 and ends at 150, the loser stays at 50. Without a
    // winner each gets 50 back.
    Query pay(db_,
              "UPDATE balances SET coins = coins + (SELECT CASE WHEN $1::text = '' THEN stake "
              "WHEN balances.jid = $1::text THEN 2 * stake ELSE 0 END "
              "FROM matches WHERE id = $2::text) "
              "WHERE jid IN (SELECT first_player FROM matches WHERE id = $2::text "
              "UNION SELECT second_player FROM matches WHERE id = $2::text)",
              {result.winner, result.matchId});
    if (!pay.ok()) return fail(db_, "pay a result");
    if (!Query(db_, "COMMIT").ok()) return fail(db_, "commit a result");
    return true;
}

std::optional<MatchRecord> PostgresStore::match(const std::string& id) {
    Query query(db_,
                ("SELECT " + std::string(kMatchColumns) + " FROM matches WHERE id = $1").c_str(),
                {id});
    // An unknown id and a failed query look the same to the caller.
    if (!query.ok() || query.rows() != 1) return std::nullopt;
    return matchFrom(query, 0);
}

// Returns the matches that have no result yet, oldest first. The list is also empty when the query
// failed, which shows only in the log.
std::vector<MatchRecord> PostgresStore::openMatches() {
    Query query(db_,
                ("SELECT " + std::string(kMatchColumns) +
                 " FROM matches WHERE id NOT IN (SELECT match_id FROM results) ORDER BY opened_at")
                    .c_str());
    std::vector<MatchRecord> open;
    if (!query.ok()) {
        fail(db_, "read the open matches");
        return open;
    }
    for (int row = 0; row < query.rows(); ++row) open.push_back(matchFrom(query, row));
    return open;
}

std::optional<ResultRecord> PostgresStore::result(const std::string& matchId) {
    Query query(db_,
                "SELECT match_id, winner, rule, recorded_at, payout FROM results "
                "WHERE match_id = $1",
                {matchId});
    if (!query.ok() || query.rows() != 1) return std::nullopt;
    return ResultRecord{query.text(0), query.text(1), query.text(2), query.number(3),
                        query.number(4)};
}

std::optional<PlayerRecord> PostgresStore::player(const std::string& jid) {
    Query query(db_, "SELECT matches, wins, losses FROM players WHERE jid = $1", {jid});
    if (!query.ok()) {
        fail(db_, "read a player");
        return std::nullopt;
    }
    // A player not seen before gets a record with just the JID set; nothing is returned only for a
    // failed read.
    if (query.rows() == 0) return PlayerRecord{jid};
    return PlayerRecord{jid, static_cast<int>(query.number(0)), static_cast<int>(query.number(1)),
                        static_cast<int>(query.number(2))};
}

std::optional<std::int64_t> PostgresStore::balance(const std::string& jid) {
    Query query(db_, "SELECT coins FROM balances WHERE jid = $1", {jid});
    if (!query.ok()) {
        fail(db_, "read a balance");
        return std::nullopt;
    }
    // Matches what addMatch will insert at the player's first match, so the balance shown
    // beforehand agrees with the one the stake is taken from.
    if (query.rows() == 0) return online::referee_protocol::kStartingCoins;
    return query.number(0);
}

}  // namespace referee
