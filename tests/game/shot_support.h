#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "helpers/Harness.h"
#include "scenes/Tables.h"

class CueController;
class ShotPowerScript;

namespace shot {

/// The real game scene on one level, headless, started as the level map starts it (the
/// first-run game already played). Shots are played with the pointer: the cue is turned
/// to the aim, then the power bar is pulled down and let go.
class Table {
public:
    /// `resources`: a folder to read the game's data from instead of the real one.
    explicit Table(int level = 1, int lives = 1000, const std::string& resources = "");

    testing_support::Harness h;
    int level;

    CueController& cue() const;
    ShotPowerScript& bar() const;
    engine::GameObject& cueBall() const;
    engine::Rigidbody& body(engine::GameObject& ball) const;
    /// The rack's object balls in rack order, potted ones included.
    std::vector<engine::GameObject*> objectBalls() const;
    engine::GameObject& ball(int number) const;
    /// This level's table as the scene built it.
    const TableLayout& layout() const { return layout_; }
    /// Pocket centres in the table plane, "Pot1" to "Pot6".
    std::vector<engine::Vec2> pockets() const;
    /// Pocket `i` (0 to 5, as "Pot1" to "Pot6") as the table's picture draws it.
    struct Opening {
        engine::Vec2 middle;  ///< of the line between the two cushion points: where to aim
        engine::Vec2 inward;  ///< unit, from there toward the hole's centre
        engine::Vec2 hole;    ///< the hole's centre
        float holeRadius;
        bool corner;
    };
    Opening opening(int i) const;

    /// Puts a ball at rest at `at` on the table (the cue ball takes the cue along).
    void place(engine::GameObject& ball, engine::Vec2 at) const;
    /// Moves every object ball except `keep` far off the table, at rest and out of play.
    void parkAllBut(const std::vector<engine::GameObject*>& keep) const;

    /// Turns the cue so that the next shot runs from the cue ball toward `target`, and lets
    /// the aiming lines follow.
    void aimAt(engine::Vec2 target);
    /// Turns the cue to `degrees` about the table normal (0 aims along +x).
    void aimAngle(float degrees);
    /// Pulls the power bar down by `fraction` of its range with the pointer and lets go.
    void pull(float fraction);
    /// A pull that gives exactly `strength` (1 to 50).
    void shoot(int strength);
    /// Steps until the motion watch has called the end of the shot; false after the time.
    bool waitForRest(float maxSeconds = 30.f);
    /// Steps until the controls are back after the hand-over; false after the time.
    bool waitForControls(float maxSeconds = 30.f);

    int logCount(const std::string& text) const;

private:
    TableLayout layout_;
};

/// `v` turned `degrees` about the table normal (counter-clockwise on screen).
engine::Vec2 rotated(engine::Vec2 v, float degrees);

/// The screen position of a scene point in the harness' screen (origin bottom-left).
engine::Vec2 screenOf(const testing_support::Harness& h, engine::Vec3 world);

}  // namespace shot
