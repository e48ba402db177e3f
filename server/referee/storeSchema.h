#pragma once

#include <array>

namespace referee {

/// The referee's tables as first made, in SQL that SQLite and PostgreSQL both take; a store
/// of that age has no version row and counts as version 1. A player's counts move only with a
/// recorded result; a result refers to its match, a match to its players.
inline constexpr const char* kStoreSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    jid TEXT PRIMARY KEY,
    matches INTEGER NOT NULL DEFAULT 0,
    wins INTEGER NOT NULL DEFAULT 0,
    losses INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS matches (
    id TEXT PRIMARY KEY,
    first_player TEXT NOT NULL REFERENCES players (jid),
    second_player TEXT NOT NULL REFERENCES players (jid),
    breaker TEXT NOT NULL,
    level INTEGER NOT NULL,
    opened_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS results (
    match_id TEXT PRIMARY KEY REFERENCES matches (id),
    winner TEXT NOT NULL,
    rule TEXT NOT NULL,
    recorded_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);
)sql";

/// The steps from one version to the next: entry i takes a store from version i + 1 to i + 2.
/// Each runs in one transaction with the new version's row. Version 2 plays for stakes: a
/// match holds its stake from each side, a result keeps what the winner was paid, and every
/// account that has played for a stake has a balance row (coins never below zero).
inline constexpr std::array<const char*, 1> kStoreMigrations = {R"sql(
ALTER TABLE matches ADD COLUMN stake INTEGER NOT NULL DEFAULT 0;
ALTER TABLE results ADD COLUMN payout BIGINT NOT NULL DEFAULT 0;
CREATE TABLE balances (
    jid TEXT PRIMARY KEY REFERENCES players (jid),
    coins BIGINT NOT NULL CHECK (coins >= 0));
)sql"};

/// The version this referee reads and writes.
inline constexpr int kStoreVersion = static_cast<int>(kStoreMigrations.size()) + 1;

}  // namespace referee
