#include "referee/SqliteStore.h"

#include <cstdio>

#include "referee/storeSchema.h"

namespace referee {
namespace {

// One prepared statement with its parameters bound in order, finalized on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    Statement& bind(const std::string& text) {
        sqlite3_bind_text(statement_, ++bound_, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(std::int64_t number) {
        sqlite3_bind_int64(statement_, ++bound_, number);
        return *this;
    }
    int step() { return ok() ? sqlite3_step(statement_) : SQLITE_ERROR; }
    std::string text(int column) {
        auto* value = sqlite3_column_text(statement_, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    std::int64_t number(int column) { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
};

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot open the referee's database " + path + ": " +
                (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db));
    // A second referee process or a backup may hold the file for a moment.
    sqlite3_busy_timeout(db, 5000);
    if (!store->execute("PRAGMA foreign_keys = ON") || !store->execute(kStoreSchema)) {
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
    std::fprintf(stderr, "referee: SQLite failed to %s: %s\n", what, sqlite3_errmsg(db_));
    execute("ROLLBACK");
    return false;
}

bool SqliteStore::addMatch(const MatchRecord& match) {
    if (!execute("BEGIN IMMEDIATE")) return fail("begin adding a match");
    for (const auto* jid : {&match.firstPlayer, &match.secondPlayer}) {
        Statement add(db_, "INSERT INTO players (jid) VALUES (?) ON CONFLICT (jid) DO NOTHING");
        if (add.bind(*jid).step() != SQLITE_DONE) return fail("add a player");
    }
    Statement insert(db_,
                     "INSERT INTO matches (id, first_player, second_player, breaker, level, "
                     "opened_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING");
    insert.bind(match.id).bind(match.firstPlayer).bind(match.secondPlayer).bind(match.breaker);
    insert.bind(std::int64_t{match.level}).bind(match.openedAt);
    if (insert.step() != SQLITE_DONE) return fail("add a match");
    bool added = sqlite3_changes(db_) == 1;
    if (!execute("COMMIT")) return fail("commit a match");
    return added;
}

bool SqliteStore::recordResult(const ResultRecord& result) {
    if (!execute("BEGIN IMMEDIATE")) return fail("begin recording a result");
    Statement insert(db_,
                     "INSERT INTO results (match_id, winner, rule, recorded_at) "
                     "SELECT id, ?, ?, ? FROM matches WHERE id = ? "
                     "AND (? = '' OR ? IN (first_player, second_player)) "
                     "ON CONFLICT (match_id) DO NOTHING");
    insert.bind(result.winner).bind(result.rule).bind(result.recordedAt).bind(result.matchId);
    insert.bind(result.winner).bind(result.winner);
    if (insert.step() != SQLITE_DONE) return fail("record a result");
    if (sqlite3_changes(db_) != 1) {
        execute("ROLLBACK");
        return false;
    }
    Statement count(db_,
                    "UPDATE players SET matches = matches + 1, "
                    "wins = wins + CASE WHEN jid = ? THEN 1 ELSE 0 END, "
                    "losses = losses + CASE WHEN ? <> '' AND jid <> ? THEN 1 ELSE 0 END "
                    "WHERE jid IN (SELECT first_player FROM matches WHERE id = ? "
                    "UNION SELECT second_player FROM matches WHERE id = ?)");
    count.bind(result.winner).bind(result.winner).bind(result.winner);
    count.bind(result.matchId).bind(result.matchId);
    if (count.step() != SQLITE_DONE) return fail("count a result");
    if (!execute("COMMIT")) return fail("commit a result");
    return true;
}

std::optional<MatchRecord> SqliteStore::match(const std::string& id) {
    Statement query(db_,
                    "SELECT id, first_player, second_player, breaker, level, opened_at "
                    "FROM matches WHERE id = ?");
    if (query.bind(id).step() != SQLITE_ROW) return std::nullopt;
    return MatchRecord{query.text(0),
                       query.text(1),
                       query.text(2),
                       query.text(3),
                       static_cast<int>(query.number(4)),
                       query.number(5)};
}

std::optional<ResultRecord> SqliteStore::result(const std::string& matchId) {
    Statement query(db_,
                    "SELECT match_id, winner, rule, recorded_at FROM results WHERE match_id = ?");
    if (query.bind(matchId).step() != SQLITE_ROW) return std::nullopt;
    return ResultRecord{query.text(0), query.text(1), query.text(2), query.number(3)};
}

std::optional<PlayerRecord> SqliteStore::player(const std::string& jid) {
    Statement query(db_, "SELECT matches, wins, losses FROM players WHERE jid = ?");
    int step = query.bind(jid).step();
    if (step == SQLITE_DONE) return PlayerRecord{jid};
    if (step != SQLITE_ROW) {
        fail("read a player");
        return std::nullopt;
    }
    return PlayerRecord{jid, static_cast<int>(query.number(0)), static_cast<int>(query.number(1)),
                        static_cast<int>(query.number(2))};
}

}  // namespace referee
