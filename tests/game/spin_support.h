#pragma once

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "game/shot_support.h"

class SpinController;

namespace spin {

/// The spin selector of the running game scene: the small icon with its dot, and the large
/// ball (hidden while closed) with its marker and backdrop.
struct Selector {
    engine::GameObject& icon;
    engine::GameObject& dot;
    engine::GameObject& big;
    engine::GameObject& marker;
    engine::GameObject& backdrop;
    SpinController& controller;
    /// The large ball's centre in the scene.
    engine::Vec3 centre() const;
};
Selector selector(const shot::Table& t);

/// Taps the small icon as a player does and lets the large ball fade in.
void open(shot::Table& t);
/// Presses on the large ball at `from` (scene units from its centre), drags to `to` over
/// `frames` frames and lets go there; the selector closes and fades out.
void drag(shot::Table& t, engine::Vec2 from, engine::Vec2 to, int frames = 6);
/// Opens the selector and taps the large ball at `onBall` (from its centre).
void setSpin(shot::Table& t, engine::Vec2 onBall);

/// The full offset the marker can reach: the radius of its disc.
inline constexpr float kReach = 1.65f;

}  // namespace spin
