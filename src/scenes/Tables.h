#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

/// The tables of the game scene as data: "tables/table<N>" (N = 0 to 19, table N is played
/// at level N) and "tables/tutorial" under resources/, one JSON object each:
///
///     { "name": "Club green",
///       "felt": [22, 112, 64], "wood": [112, 58, 28],
///       "cueBall": [-2.6, 0],
///       "rack": [ { "shape": "triangle", "rows": 5, "at": [2.6, 0], "toward": [1, 0] } ] }
///
/// Points are relative to the centre of the table's playing area, which is the rectangle of
/// ball centres of its placement limits (the tutorial table uses table 0's). Rack groups, in
/// the order their balls are numbered:
///   "triangle" (rows 1, 2, ... `rows`), "diamond" (rows 1 .. `rows` .. 1), "rows"
///   (`columns` balls across, `rows` deep), "cluster" (`count` balls packed round `at`) and
///   "points" (`points`: an explicit list). `at` is the first ball (the apex, or the middle of
///   the front row) and `toward` the way the group runs from it.
/// A file that is missing, not JSON, or whose rack leaves the table, overlaps itself or the
/// cue ball, or holds more than 15 balls, is reported in the log and replaced by a plain
/// triangle rack on that table.

inline constexpr float kBallRadius = 0.18f;
inline constexpr int kTableCount = 20;
inline constexpr int kMaxRackBalls = 15;

struct TableLayout {
    std::string name;
    /// Ball centres stay within this rectangle (scene units, absolute).
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    engine::Color felt = engine::Color::rgb255(22, 112, 64);
    engine::Color wood = engine::Color::rgb255(112, 58, 28);
    engine::Vec2 cueBall;            ///< absolute
    std::vector<engine::Vec2> rack;  ///< absolute; marker i is named i + 1

    engine::Vec2 centre() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
};

/// Table `number` (0 to 19) from its file, or the built-in one when the file is unusable.
TableLayout loadTable(int number);
/// The first-run game's table.
TableLayout loadTutorialTable();
/// Reads one table file's text for a playing area; on failure `error` says why.
std::optional<TableLayout> parseTable(const std::string& text, TableLayout area,
                                      std::string& error);
