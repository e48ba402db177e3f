#pragma once

#include "autoplay/ShotPlan.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

/// Plays a decided shot, or puts the cue ball in hand down, through the pointer alone, as a
/// finger would: it drags on the table to turn the cue (reading the cue's direction back
/// after every frame until it points where the plan says), taps the spin icon and drags the
/// large ball's marker, pulls the power bar's knob down by the plan's strength and lets go;
/// for ball in hand it drags the cue ball. Screen positions all come from the scene through
/// the main camera, so layouts of any size or hand work alike.
///
/// `step()` runs once a frame, after the cue controller's frame tick (the autoplayer's
/// script order sees to that); the events it feeds take effect on the next frame.
class ShotDriver {
public:
    /// Starts playing `plan`. The caller has checked that the controls are back.
    void play(const ShotPlan& plan);
    /// Starts pulling the power bar for `strength` and letting go, the cue as it stands.
    void pull(int strength);
    /// Starts dragging the cue ball in hand to `target`.
    void placeCueBall(engine::Vec2 target);
    void step();
    bool busy() const { return phase_ != Phase::Idle; }
    /// The shot's release happened (the power bar was let go with a strength of 1 or more).
    bool released() const { return released_; }

    /// The cue's direction about the table normal as the strike will read it, in degrees.
    static float cueDegrees();
    /// The strike point's offset that the spin selector writes for `spin` as this driver
    /// sets it (the marker moved up or down by that share of its reach).
    static engine::Vec3 spinOffset(float spin);

private:
    enum class Phase {
        Idle,
        AimPress,
        AimTurn,
        SpinOpen,
        SpinOpened,
        SpinPress,
        SpinMove,
        SpinRelease,
        PullWait,
        PullPress,
        PullMove,
        PullRelease,
        HandPress,
        HandMove,
        HandRelease,
    };
    Phase phase_ = Phase::Idle;
    ShotPlan plan_;
    bool released_ = false;
    int frames_ = 0;  ///< frames spent in the current aim

    // The aiming drag: where it holds the pointer and what the last frame's move did.
    engine::Vec2 pointer_;
    float pressX_ = 0;
    bool aboveBall_ = true;
    float lastMove_ = 0;
    float lastDegrees_ = 0;
    float degreesPerPixel_ = 0;

    engine::Vec2 handTarget_;
    engine::Vec2 handAt_;

    void pressForAim();
    void turn();
    void feed(engine::InputEvent::Kind kind, engine::Vec2 screen);
};
