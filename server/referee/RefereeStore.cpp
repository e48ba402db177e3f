/*
 * Chooses the storage backend by how the given string begins, and refuses an empty string before
 * either backend is tried.
 */
#include "referee/RefereeStore.h"

#include "referee/PostgresStore.h"
#include "referee/SqliteStore.h"

namespace referee {

std::unique_ptr<RefereeStore> openRefereeStore(const std::string& where, std::string& error) {
    if (where.empty()) {
        error = "no database named for the referee";
        return nullptr;
    }
    if (where.rfind("postgres", 0) == 0) return PostgresStore::open(where, error);
    return SqliteStore::open(where, error);
}

}  // namespace referee
