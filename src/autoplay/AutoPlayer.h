#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "autoplay/Rollout.h"
#include "autoplay/ShotChooser.h"
#include "autoplay/ShotDriver.h"
#include "autoplay/Skill.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"

/// Plays the level of the game scene it is placed in, both sides, as one player at the
/// device would: it waits until the controls are back, puts the cue ball in hand where the
/// next pot is easiest, chooses a shot (`ShotChooser`, with roll-outs when `useRollouts`)
/// and plays it through the pointer (`ShotDriver`), spoiled by its skill's aim and power
/// errors. It never moves a ball or sets a velocity.
///
/// It must run after the cue controller in every frame (`registerScriptOrder`), so that
/// it reads the cue as this frame's drag left it.
class AutoPlayer : public engine::Behaviour {
public:
    enum class Result { Playing, Cleared, Failed };

    Skill skill;
    std::uint32_t seed = 0;   ///< of the aim and power errors
    bool useRollouts = true;  ///< needs the prefs store in memory (see `Rollout`)
    /// The one side it plays (1 or 2); 0 plays both. The other side's turns are left alone.
    int side = 0;
    /// A pause with the controls back before each shot is chosen, so a watcher sees the
    /// table settle before the cue starts turning.
    float thinkSeconds = 0;
    /// Its pointer moves only every this many frames: above 1 a watcher can follow the aim.
    int framesPerStep = 1;
    /// When set, each shot is the next it gives instead of the chooser's (played as given,
    /// the cue ball never moved by hand); once it gives none, this side plays no more.
    std::function<std::optional<ShotPlan>()> planSource;

    /// Sets the autoplayer's script order on the running host.
    static void registerScriptOrder();

    void Start() override;
    void Update() override;

    Result result() const { return result_; }
    int shots() const { return shots_; }
    /// `planSource` gave no shot when this side's turn came.
    bool outOfPlans() const { return outOfPlans_; }
    const Rollout& rollout() const { return rollout_; }
    /// It is about to press, its pointer is down, or its last event has not yet been taken.
    bool pointerInUse() const;

private:
    ShotDriver driver_;
    Rollout rollout_;
    std::mt19937 random_;
    Result result_ = Result::Playing;
    int shots_ = 0;
    bool wasRolling_ = false;
    bool placedThisTurn_ = false;
    int stillFrames_ = 0;
    engine::Vec3 lastKnob_;
    float thoughtSeconds_ = 0;
    bool aboutToPlay_ = false;
    long lastFedFrame_ = -10;
    bool outOfPlans_ = false;

    bool playsThisTurn() const;
    void stepDriver();

    /// The controls are back and at rest: a shot may be taken.
    bool ready();
    void decide();
    ShotPlan withHandErrors(ShotPlan plan);
};
