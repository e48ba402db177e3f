#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "match/placementLimits.h"

/// What a player sees of the table before a shot, read from the live scene and never
/// written to it: where the balls in play lie and where the pockets open. Copies of
/// positions only, so it stays valid however the scene changes afterwards.
struct TableView {
    struct Pocket {
        engine::Vec2 mouth;   ///< middle of the line between the two cushion noses
        engine::Vec2 inward;  ///< unit, from the mouth toward the hole
        bool corner = false;
    };
    struct Ball {
        int index = 0;  ///< in `GameManager::balls` (1 and up: object balls)
        engine::Vec2 at;
    };

    engine::Vec2 cueBall;
    std::vector<Ball> objectBalls;  ///< in play only
    std::vector<Pocket> pockets;
    float ballRadius = 0;
    /// Where ball centres may lie: the cloth inside the cushion noses.
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    /// Where the cue ball in hand may be put on this table, if anywhere.
    std::optional<PlacementLimits> handLimits;

    /// The game scene as it stands; an empty view when no match is on.
    static TableView ofScene();
    /// The same table with the balls where `cue` and `objects` say.
    TableView withBalls(engine::Vec2 cue, std::vector<Ball> objects) const;
    bool onCloth(engine::Vec2 p, float margin = 0) const;
};
