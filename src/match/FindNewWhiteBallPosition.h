#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"

/// The spot detector: a trigger volume that steps left, a frame at a time, until no ball
/// overlaps it, then puts the cue ball back in play on its start marker. Started only by a
/// scene binding (`findNewPosition`).
class FindNewWhiteBallPosition : public engine::Behaviour {
public:
    FindNewWhiteBallPosition();

    engine::Ref<engine::GameObject> ballHand;
    bool triggerCollides = true;  ///< some ball overlaps the volume
    bool findNew = false;
    engine::Vec3 newPos;

    /// Where every search starts.
    static constexpr engine::Vec3 kDetectorStart{0.f, -0.69f, -0.24f};

    void findNewPosition();
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    /// Balls inside the volume now: one leaving while another stays must not end the search.
    int ballsInside_ = 0;
    /// A physics step has reported the volume's overlaps at its latest place.
    bool overlapsKnown_ = false;
};
