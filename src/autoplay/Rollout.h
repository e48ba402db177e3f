#pragma once

#include <optional>
#include <vector>

#include "autoplay/ShotPlan.h"
#include "autoplay/TableView.h"

/// What a shot played out in a copy of the game did.
struct RolloutOutcome {
    int potted = 0;          ///< object balls that dropped
    bool cuePotted = false;  ///< the cue ball dropped too
    bool cleared = false;    ///< the last object ball dropped
    TableView after;         ///< where the balls came to rest
};

/// Plays shots in copies of the running game, each with the game's own physics and rules,
/// and reports what each did; the live game is never touched.
///
/// The host runs one scene world per process, and bodies belong to it, so a second world
/// cannot stand beside the live one. A copy is therefore the whole process, forked: it
/// poses the cue as the player's drags would leave it, pulls the power bar through the
/// input path, runs frames until the hand-over and writes the outcome to a pipe. Copies run
/// side by side and exit without running any destructor; while they run, `inCopy()` holds
/// in them, so behaviours that play (the autoplayer) stay still there.
///
/// Call it from a behaviour's frame tick of the game scene, with the prefs store in memory:
/// a copy that clears the level saves progress into its own memory only.
class Rollout {
public:
    /// Whether copies can be made on this platform.
    static bool available();
    /// True inside a copy.
    static bool inCopy();

    /// One outcome per plan, in order; nothing where a copy failed.
    std::vector<std::optional<RolloutOutcome>> play(const std::vector<ShotPlan>& plans);

    /// Copies made so far, for the runner's figures.
    long copiesMade() const { return copies_; }

private:
    long copies_ = 0;
};
