#pragma once

/// One shot as a player decides it: where the cue points, how hard the power bar is pulled
/// and where the tip meets the cue ball.
struct ShotPlan {
    float aimDegrees = 0;  ///< the cue's direction about the table normal; 0 runs along +x
    int strength = 1;      ///< the power bar's strength, 1 to 50
    float spin = 0;        ///< -1 full draw, 0 centre ball, 1 full follow
    int objectBall = -1;   ///< index in `GameManager::balls` of the ball meant to drop; -1 none
    int pocket = -1;       ///< the pocket meant, 0 to 5; -1 none
    float ease = 0;        ///< how easy the pot looks from the geometry alone, 0 to 1
};
