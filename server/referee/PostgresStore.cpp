#include "referee/PostgresStore.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "referee/storeSchema.h"

namespace referee {
namespace {

// One statement's outcome, cleared on every path. Parameters go as text, which PostgreSQL
// casts to the columns' types.
class Query {
public:
    Query(PGconn* db, const char* sql, const std::vector<std::string>& parameters = {}) {
        std::vector<const char*> values;
        for (const auto& p : parameters) values.push_back(p.c_str());
        result_ = PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    }
    ~Query() { PQclear(result_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const {
        auto status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    int rows() const { return PQntuples(result_); }
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    std::string text(int column) const { return PQgetvalue(result_, 0, column); }
    std::int64_t number(int column) const { return std::atoll(PQgetvalue(result_, 0, column)); }

private:
    PGresult* result_ = nullptr;
};

bool fail(PGconn* db, const char* what) {
    std::fprintf(stderr, "referee: PostgreSQL failed to %s: %s\n", what, PQerrorMessage(db));
    PQclear(PQexec(db, "ROLLBACK"));
    return false;
}

}  // namespace

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& connection,
                                                   std::string& error) {
    PGconn* db = PQconnectdb(connection.c_str());
    if (PQstatus(db) != CONNECTION_OK) {
        error = std::string("cannot connect to the referee's PostgreSQL database: ") +
                PQerrorMessage(db);
        PQfinish(db);
        return nullptr;
    }
    std::unique_ptr<PostgresStore> store(new PostgresStore(db));
    // Quiet the schema's "already exists, skipping" notices.
    PQclear(PQexec(db, "SET client_min_messages = warning"));
    PGresult* schema = PQexec(db, kStoreSchema);
    bool ok = PQresultStatus(schema) == PGRES_COMMAND_OK;
    PQclear(schema);
    if (!ok) {
        error = std::string("cannot set up the referee's PostgreSQL tables: ") + PQerrorMessage(db);
        return nullptr;
    }
    return store;
}

PostgresStore::~PostgresStore() { PQfinish(db_); }

bool PostgresStore::addMatch(const MatchRecord& match) {
    if (!Query(db_, "BEGIN").ok()) return fail(db_, "begin adding a match");
    for (const auto* jid : {&match.firstPlayer, &match.secondPlayer}) {
        if (!Query(db_, "INSERT INTO players (jid) VALUES ($1) ON CONFLICT (jid) DO NOTHING",
                   {*jid})
                 .ok())
            return fail(db_, "add a player");
    }
    Query insert(db_,
                 "INSERT INTO matches (id, first_player, second_player, breaker, level, "
                 "opened_at) VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (id) DO NOTHING",
                 {match.id, match.firstPlayer, match.secondPlayer, match.breaker,
                  std::to_string(match.level), std::to_string(match.openedAt)});
    if (!insert.ok()) return fail(db_, "add a match");
    if (!Query(db_, "COMMIT").ok()) return fail(db_, "commit a match");
    return insert.changed() == 1;
}

bool PostgresStore::recordResult(const ResultRecord& result) {
    if (!Query(db_, "BEGIN").ok()) return fail(db_, "begin recording a result");
    Query insert(db_,
                 "INSERT INTO results (match_id, winner, rule, recorded_at) "
                 "SELECT id, $1::text, $2::text, $3::bigint FROM matches WHERE id = $4::text "
                 "AND ($1::text = '' OR $1::text IN (first_player, second_player)) "
                 "ON CONFLICT (match_id) DO NOTHING",
                 {result.winner, result.rule, std::to_string(result.recordedAt), result.matchId});
    if (!insert.ok()) return fail(db_, "record a result");
    if (insert.changed() != 1) {
        Query(db_, "ROLLBACK");
        return false;
    }
    Query count(db_,
                "UPDATE players SET matches = matches + 1, "
                "wins = wins + CASE WHEN jid = $1::text THEN 1 ELSE 0 END, "
                "losses = losses + CASE WHEN $1::text <> '' AND jid <> $1::text THEN 1 ELSE 0 END "
                "WHERE jid IN (SELECT first_player FROM matches WHERE id = $2::text "
                "UNION SELECT second_player FROM matches WHERE id = $2::text)",
                {result.winner, result.matchId});
    if (!count.ok()) return fail(db_, "count a result");
    if (!Query(db_, "COMMIT").ok()) return fail(db_, "commit a result");
    return true;
}

std::optional<MatchRecord> PostgresStore::match(const std::string& id) {
    Query query(db_,
                "SELECT id, first_player, second_player, breaker, level, opened_at "
                "FROM matches WHERE id = $1",
                {id});
    if (!query.ok() || query.rows() != 1) return std::nullopt;
    return MatchRecord{query.text(0),
                       query.text(1),
                       query.text(2),
                       query.text(3),
                       static_cast<int>(query.number(4)),
                       query.number(5)};
}

std::optional<ResultRecord> PostgresStore::result(const std::string& matchId) {
    Query query(db_, "SELECT match_id, winner, rule, recorded_at FROM results WHERE match_id = $1",
                {matchId});
    if (!query.ok() || query.rows() != 1) return std::nullopt;
    return ResultRecord{query.text(0), query.text(1), query.text(2), query.number(3)};
}

std::optional<PlayerRecord> PostgresStore::player(const std::string& jid) {
    Query query(db_, "SELECT matches, wins, losses FROM players WHERE jid = $1", {jid});
    if (!query.ok()) {
        fail(db_, "read a player");
        return std::nullopt;
    }
    if (query.rows() == 0) return PlayerRecord{jid};
    return PlayerRecord{jid, static_cast<int>(query.number(0)), static_cast<int>(query.number(1)),
                        static_cast<int>(query.number(2))};
}

}  // namespace referee
