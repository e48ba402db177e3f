/*
 * Declares the SQLite form of the referee's store, obtained through open because the constructor
 * is private, with private helpers for running SQL, reporting failures and migrating.
 */
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "referee/RefereeStore.h"

namespace referee {

/// The referee's data in one SQLite file (the default): small servers need nothing else.
class SqliteStore : public RefereeStore {
public:
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
    ~SqliteStore() override;

    bool addMatch(const MatchRecord& match) override;
    bool recordResult(const ResultRecord& result) override;
    std::optional<MatchRecord> match(const std::string& id) override;
    std::optional<ResultRecord> result(const std::string& matchId) override;
    std::optional<PlayerRecord> player(const std::string& jid) override;
    std::optional<std::int64_t> balance(const std::string& jid) override;
    std::vector<MatchRecord> openMatches() override;

private:
    // Takes over the open handle; the destructor closes it.
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    bool execute(const char* sql);
    // Returns false in every case, so a caller can log, roll back and return in one statement.
    bool fail(const char* what);
    bool migrate();

    sqlite3* db_;
};

}  // namespace referee
