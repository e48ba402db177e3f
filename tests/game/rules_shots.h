#pragma once

#include "engine/core/Math.h"
#include "game/rules_match.h"

/// Staged shots on table 1 for the rule cases: each sets the balls it needs (the rest of the
/// rack is parked off the table) and returns where to aim and how hard.
namespace rules {

struct Shot {
    engine::Vec2 target;
    int strength;
};

/// The pocket in the middle of the top rail, where most staged shots end.
engine::Vec3 topMiddlePocket(const Match& m);

/// The cue ball drives ball 1 straight into the top middle pocket and stays out.
Shot straightPot(Match& m);
/// The cue ball sends ball 1 into the top rail, away from every pocket.
Shot plainMiss(Match& m);
/// The cue ball alone rolls into the bottom rail.
Shot noContact(Match& m);
/// The cue ball nudges ball 1, which stops before any rail.
Shot touchOnly(Match& m);
/// The cue ball grazes ball 1 on its way into the top middle pocket.
Shot scratchAfterContact(Match& m);
/// The cue ball rolls into ball 1 at the pocket's lip and follows it down.
Shot potAndScratch(Match& m);

}  // namespace rules
