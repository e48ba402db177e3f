#pragma once

#include <functional>

class GameControllerScript;
class SpawnBallsScript;

/// Adds the shot aids to the match scene once the cue ball, the cue, the aiming lines, the
/// tables and the rack builder exist: the cloth under every ball and its shadow, the ring on
/// the ghost ball, the spin selector (the small icon "CueSpinIcon", the large ball
/// "cueSpinBallBig" over its darkened backdrop) wired to the cue controller, the fine-aim
/// strip beside the table and the spin shown by the cue (each table masks the cue beyond
/// its own rails). Every table gets a "Table" marker at its centre, so that the table in
/// play has one. The spin ball and the strip are laid out for the right hand; `placeX` gives
/// the x where a control laid out at x stands in the player's layout.
void buildShotAids(GameControllerScript& controller, SpawnBallsScript& rack,
                   const std::function<float(float)>& placeX);
