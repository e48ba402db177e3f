#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

#include "referee/RefereeStore.h"

namespace referee {

/// The referee's data in PostgreSQL, for servers where several referees share one database.
class PostgresStore : public RefereeStore {
public:
    /// `connection` is a libpq connection string or URI; the tables are created when missing.
    static std::unique_ptr<PostgresStore> open(const std::string& connection, std::string& error);
    ~PostgresStore() override;

    bool addMatch(const MatchRecord& match) override;
    bool recordResult(const ResultRecord& result) override;
    std::optional<MatchRecord> match(const std::string& id) override;
    std::optional<ResultRecord> result(const std::string& matchId) override;
    std::optional<PlayerRecord> player(const std::string& jid) override;
    std::optional<std::int64_t> balance(const std::string& jid) override;
    std::vector<MatchRecord> openMatches() override;

private:
    explicit PostgresStore(PGconn* db) : db_(db) {}

    PGconn* db_;
};

}  // namespace referee
