#pragma once

namespace referee {

/// The referee's tables, in SQL that SQLite and PostgreSQL both take. A player's counts move
/// only with a recorded result; a result refers to its match, a match to its players.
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
)sql";

}  // namespace referee
