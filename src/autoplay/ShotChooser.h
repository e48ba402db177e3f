#pragma once

#include <vector>

#include "autoplay/Rollout.h"
#include "autoplay/ShotPlan.h"
#include "autoplay/Skill.h"
#include "autoplay/TableView.h"

/// Chooses shots as a good player does. For every object ball and pocket it takes the
/// ghost-ball aim (the cue ball's centre where it must touch the object ball to send it at
/// the pocket's mouth), drops cuts that are too thin and paths that another ball blocks, and
/// gives each a strength that carries the object ball past the mouth. The easiest few are
/// then played out in copies of the game (`Rollout`) and the one that pots most surely,
/// costs the fewest lives and, for a player who looks ahead, leaves a next pot, is chosen.
class ShotChooser {
public:
    explicit ShotChooser(Skill skill) : skill_(std::move(skill)) {}

    /// The pots the position offers, easiest first, from the geometry alone.
    std::vector<ShotPlan> candidates(const TableView& view) const;
    /// The shot to play. Without `rollout` (or when copies cannot be made) the easiest
    /// candidate; with no pot on at all, a firm hit on the nearest ball that can be reached.
    ShotPlan choose(const TableView& view, Rollout* rollout) const;
    /// The break, which must pot a ball: the rack's nearest ball hit hard, at the thickness
    /// of hit that drops one in the copies when the player weighs shots.
    ShotPlan chooseBreak(const TableView& view, Rollout* rollout) const;
    /// Where to put the cue ball in hand: the spot inside the table's limits, clear of the
    /// other balls, from which the easiest pot is easiest.
    engine::Vec2 placeCueBall(const TableView& view) const;

    /// How easy the best pot of `view` is, 0 (none) to 1.
    float bestEase(const TableView& view) const;
    /// A firm full hit on the nearest ball the cue ball can reach straight.
    ShotPlan nearestBall(const TableView& view) const;

private:
    Skill skill_;
    /// What a played-out shot is worth: balls potted, lives kept and the position left.
    float worth(const RolloutOutcome& outcome) const;
};
