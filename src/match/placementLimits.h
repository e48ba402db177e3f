#pragma once

#include <optional>

/// Where the cue ball in hand may be put on a table: a rectangle of ball centres, in table
/// units. Tables come in pairs that share their size.
struct PlacementLimits {
    float xMin, xMax, yMin, yMax;
};

/// The tutorial table is laid out on this table's area.
inline constexpr int kTutorialTableArea = 0;

/// The rectangle of table `tableNumber`, or nothing for a table that has none (the cue ball
/// cannot be dragged there).
std::optional<PlacementLimits> placementLimits(int tableNumber);
