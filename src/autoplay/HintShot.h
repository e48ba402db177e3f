#pragma once

#include <optional>

#include "autoplay/ShotPlan.h"
#include "engine/scene/GameObject.h"

namespace engine {
class LineRenderer;
}

/// The hint: the shot the autoplayer would play now, shown on the table as a translucent
/// cue along its aim and a ring where the cue ball meets the object ball, until the player
/// shoots or turns the cue away from it. It moves no ball and changes no life.
///
/// The first hint of a match is free; each one after costs `kPrice` coins, and with fewer
/// the match's message bubble says so and nothing is shown.
class HintShot : public engine::Behaviour {
public:
    static constexpr int kPrice = 50;

    /// The button's action. False when no hint could be shown (coins short, balls rolling).
    bool request();
    bool showing() const { return plan_.has_value(); }
    const std::optional<ShotPlan>& plan() const { return plan_; }
    bool freeHintLeft() const { return !usedFree_; }

    void Start() override;
    void Update() override;

private:
    std::optional<ShotPlan> plan_;
    bool usedFree_ = false;
    float closestDegrees_ = 0;  ///< the cue's nearest approach to the hint's aim so far
    engine::Ref<engine::GameObject> ghost_;
    engine::LineRenderer* cue_ = nullptr;
    engine::LineRenderer* ring_ = nullptr;

    void draw(const ShotPlan& plan);
    void hide();
};
