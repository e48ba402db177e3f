/*
 * Keeps matches, results, player counts and coin balances in SQLite through one connection.
 * Opening creates the tables and migrates them before the store is handed out. The writing calls
 * each open a transaction, run their statements in an order that satisfies the foreign keys, and
 * use the number of changed rows to tell a refusal from success. A refusal rolls back quietly,
 * while a storage error goes through fail, which logs it and rolls back. Stakes leave the balances
 * in addMatch and come back in recordResult.
 */
#include "referee/SqliteStore.h"

#include <cstdio>

#include "online/RefereeProtocol.h"
#include "referee/storeSchema.h"

namespace referee {
namespace {

// One prepared statement with its parameters bound in order, finalized on every path.
class Statement {
public:
    // A failed prepare leaves the pointer null, so the error surfaces later, when step returns
    // SQLITE_ERROR; callers need to check only the step.
    Statement(sqlite3* db, const std::string& sql) {
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    Statement& bind(const std::string& text) {
        // SQLite numbers parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
        // it copy the text, so the string need not outlive this call.
        sqlite3_bind_text(statement_, ++bound_, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(std::int64_t number) {
        sqlite3_bind_int64(statement_, ++bound_, number);
        return *this;
    }
    int step() { return ok() ? sqlite3_step(statement_) : SQLITE_ERROR; }
    // The text is copied out because SQLite's pointer is good only until the next step or
    // finalize. An SQL NULL reads as an empty string.
    std::string text(int column) {
        auto* value = sqlite3_column_text(statement_, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    std::int64_t number(int column) { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
};

// The order must match the column indexes in matchFrom, which both match queries rely on.
constexpr const char* kMatchColumns =
    "id, first_player, second_player, breaker, level, opened_at, stake";

MatchRecord matchFrom(Statement& row) {
    return MatchRecord{row.text(0),
                       row.text(1),
                       row.text(2),
                       row.text(3),
                       static_cast<int>(row.number(4)),
                       row.number(5),
                       static_cast<int>(row.number(6))};
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. Its message has to be read
        // before the close, and the handle must still be closed.
        error = "cannot open the referee's database " + path + ": " +
                (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the handle, so the early return below closes it through the
    // destructor.
    std::unique_ptr<SqliteStore> store(new SqliteStore(db));
    // A second referee process or a backup may hold the file for a moment.
    sqlite3_busy_timeout(db, 5000);
    if (!store->execute("PRAGMA foreign_keys = ON") || !store->execute(kStoreSchema) ||
        !store->migrate()) {
        error = "cannot set up the referee's database " + path + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    return store;
}

SqliteStore::~SqliteStore() { sqlite3_close(db_); }

bool SqliteStore::execute(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteStore::fail(const char* what) {
    // The message is read before the rollback, which would replace it. For the reading calls no
    // transaction is open, and the rollback's own error is ignored.
    std::fprintf(stderr, "referee: SQLite failed to %s: %s\n", what, sqlite3_errmsg(db_));
    execute("ROLLBACK");
    return false;
}

bool SqliteStore::migrate() {
    // Taking the write lock before reading the version keeps two processes from migrating the same
    // file: the second waits, then reads the version the first one wrote.
    if (!execute("BEGIN IMMEDIATE")) return fail("begin reading the schema version");
    int version = 1;
    {
        // The inner block finalizes this SELECT before the schema changes or the commit. No row at
        // all leaves the version at 1.
        Statement read(db_, "SELECT version FROM schema_version");
        int step = read.step();
        if (step == SQLITE_ROW) version = static_cast<int>(read.number(0));
        if (step != SQLITE_ROW && step != SQLITE_DONE) return fail("read the schema version");
    }
    if (version > kStoreVersion) {
        std::fprintf(stderr,
                     "referee: the database is of version %d, newer than this referee's %d\n",
                     version, kStoreVersion);
        execute("ROLLBACK");
        return false;
    }
    if (version == kStoreVersion) return execute("COMMIT") || fail("commit the schema");
    // The step at index version - 1 leads to the next version: from 1, entry 0 runs, and the loop
    // ends at 2, the present kStoreVersion.
    for (; version < kStoreVersion; ++version) {
        if (!execute(kStoreMigrations[version - 1])) return fail("migrate the schema");
    }
    // Deleting first leaves exactly one row, whether the table was empty or held an older version.
    Statement clear(db_, "DELETE FROM schema_version");
    Statement insert(db_, "INSERT INTO schema_version (version) VALUES (?)");
    if (clear.step() != SQLITE_DONE ||
        insert.bind(std::int64_t{kStoreVersion}).step() != SQLITE_DONE)
        return fail("write the schema version");
    return execute("COMMIT") || fail("commit the schema");
}

bool SqliteStore::addMatch(const MatchRecord& match) {
    if (!execute("BEGIN IMMEDIATE")) return fail("begin adding a match");
    // Players go in first because balances and matches refer to them. An existing row is kept, so
    // the starting coins are granted only once per account.
    for (const auto* jid : {&match.firstPlayer, &match.secondPlayer}) {
        Statement add(db_, "INSERT INTO players (jid) VALUES (?) ON CONFLICT (jid) DO NOTHING");
        if (add.bind(*jid).step() != SQLITE_DONE) return fail("add a player");
        Statement purse(db_,
                        "INSERT INTO balances (jid, coins) VALUES (?, ?) ON CONFLICT (jid) DO "
                        "NOTHING");
        purse.bind(*jid).bind(std::int64_t{online::referee_protocol::kStartingCoins});
        if (purse.step() != SQLITE_DONE) return fail("add a balance");
    }
    Statement insert(db_,
                     "INSERT INTO matches (id, first_player, second_player, breaker, level, "
                     "opened_at, stake) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING");
    insert.bind(match.id).bind(match.firstPlayer).bind(match.secondPlayer).bind(match.breaker);
    insert.bind(std::int64_t{match.level}).bind(match.openedAt).bind(std::int64_t{match.stake});
    if (insert.step() != SQLITE_DONE) return fail("add a match");
    // A taken id is no error to SQLite: the insert finishes with zero changed rows, which skips
    // the holds below and leads to the rollback.
    bool added = sqlite3_changes(db_) == 1;
    for (const auto* jid : {&match.firstPlayer, &match.secondPlayer}) {
        if (!added) break;
        // The balance test sits in the WHERE clause, so a shortage shows as zero changed rows and
        // does not trip the table's CHECK. With a stake of 50 and 40 coins nothing matches. The
        // numbered ?1 is bound once though used twice.
        Statement hold(db_,
                       "UPDATE balances SET coins = coins - ?1 WHERE jid = ?2 AND coins >= ?1");
        if (hold.bind(std::int64_t{match.stake}).bind(*jid).step() != SQLITE_DONE)
            return fail("hold a stake");
        added = sqlite3_changes(db_) == 1;
    }
    // The rollback also undoes a hold already taken from the first player and any player rows just
    // added.
    if (!added) {
        execute("ROLLBACK");
        return false;
    }
    if (!execute("COMMIT")) return fail("commit a match");
    return true;
}

bool SqliteStore::recordResult(const ResultRecord& result) {
    if (!execute("BEGIN IMMEDIATE")) return fail("begin recording a result");
    // The SELECT yields no row for an unknown match or a winner who did not play in it, and the
    // conflict clause drops a second result, so all three end with zero changes. With a stake of
    // 50 the payout is 100, or 0 without a winner.
    Statement insert(db_,
                     "INSERT INTO results (match_id, winner, rule, recorded_at, payout) "
                     "SELECT id, ?1, ?2, ?3, CASE WHEN ?1 = '' THEN 0 ELSE 2 * stake END "
                     "FROM matches WHERE id = ?4 "
                     "AND (?1 = '' OR ?1 IN (first_player, second_player)) "
                     "ON CONFLICT (match_id) DO NOTHING");
    insert.bind(result.winner).bind(result.rule).bind(result.recordedAt).bind(result.matchId);
    if (insert.step() != SQLITE_DONE) return fail("record a result");
    if (sqlite3_changes(db_) != 1) {
        execute("ROLLBACK");
        return false;
    }
    // Plain question marks each take their own value, so the winner is bound three times and the
    // match id twice. Without a winner only matches goes up, so wins and losses need not add up to
    // it.
    Statement count(db_,
                    "UPDATE players SET matches = matches + 1, "
                    "wins = wins + CASE WHEN jid = ? THEN 1 ELSE 0 END, "
                    "losses = losses + CASE WHEN ? <> '' AND jid <> ? THEN 1 ELSE 0 END "
                    "WHERE jid IN (SELECT first_player FROM matches WHERE id = ? "
                    "UNION SELECT second_player FROM matches WHERE id = ?)");
    count.bind(result.winner).bind(result.winner).bind(result.winner);
    count.bind(result.matchId).bind(result.matchId);
    if (count.step() != SQLITE_DONE) return fail("count a result");
    // The stakes already left both balances in addMatch. From 200 coins each and a stake of 50,
    // both stand at 150; the winner then goes to 250 and the loser stays, or both return to 200
    // without a winner. A match migrated from version 1 has stake 0 and moves no coins.
    Statement pay(db_,
                  "UPDATE balances SET coins = coins + (SELECT CASE WHEN ?1 = '' THEN stake "
                  "WHEN balances.jid = ?1 THEN 2 * stake ELSE 0 END FROM matches WHERE id = ?2) "
                  "WHERE jid IN (SELECT first_player FROM matches WHERE id = ?2 "
                  "UNION SELECT second_player FROM matches WHERE id = ?2)");
    if (pay.bind(result.winner).bind(result.matchId).step() != SQLITE_DONE)
        return fail("pay a result");
    if (!execute("COMMIT")) return fail("commit a result");
    return true;
}

std::optional<MatchRecord> SqliteStore::match(const std::string& id) {
    Statement query(db_, "SELECT " + std::string(kMatchColumns) + " FROM matches WHERE id = ?");
    if (query.bind(id).step() != SQLITE_ROW) return std::nullopt;
    return matchFrom(query);
}

std::vector<MatchRecord> SqliteStore::openMatches() {
    // The opening time is in whole seconds, so matches opened within the same second come in no
    // fixed order.
    Statement query(db_, "SELECT " + std::string(kMatchColumns) +
                             " FROM matches WHERE id NOT IN (SELECT match_id FROM results) "
                             "ORDER BY opened_at");
    std::vector<MatchRecord> open;
    int step;
    while ((step = query.step()) == SQLITE_ROW) open.push_back(matchFrom(query));
    if (step != SQLITE_DONE) fail("read the open matches");
    return open;
}

std::optional<ResultRecord> SqliteStore::result(const std::string& matchId) {
    Statement query(
        db_, "SELECT match_id, winner, rule, recorded_at, payout FROM results WHERE match_id = ?");
    if (query.bind(matchId).step() != SQLITE_ROW) return std::nullopt;
    return ResultRecord{query.text(0), query.text(1), query.text(2), query.number(3),
                        query.number(4)};
}

std::optional<PlayerRecord> SqliteStore::player(const std::string& jid) {
    Statement query(db_, "SELECT matches, wins, losses FROM players WHERE jid = ?");
    int step = query.bind(jid).step();
    // SQLITE_DONE means the query worked and found nobody, which is a valid answer with zero
    // counts; other codes are failures.
    if (step == SQLITE_DONE) return PlayerRecord{jid};
    if (step != SQLITE_ROW) {
        fail("read a player");
        return std::nullopt;
    }
    return PlayerRecord{jid, static_cast<int>(query.number(0)), static_cast<int>(query.number(1)),
                        static_cast<int>(query.number(2))};
}

std::optional<std::int64_t> SqliteStore::balance(const std::string& jid) {
    Statement query(db_, "SELECT coins FROM balances WHERE jid = ?");
    int step = query.bind(jid).step();
    // Without a row the answer equals what addMatch would insert for this account; nothing is
    // written here.
    if (step == SQLITE_DONE) return online::referee_protocol::kStartingCoins;
    if (step != SQLITE_ROW) {
        fail("read a balance");
        return std::nullopt;
    }
    return query.number(0);
}

}  // namespace referee
