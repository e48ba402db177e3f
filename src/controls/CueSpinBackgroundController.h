#pragma once

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"

/// The darkened backdrop behind the open spin selector. Its box takes every press around the
/// large ball, so that nothing under it (the table, the power bar) reacts while the selector
/// is open. The box comes on whenever the backdrop is shown; closing the selector switches
/// it off.
class CueSpinBackgroundController : public engine::Behaviour {
public:
    CueSpinBackgroundController();

    engine::Ref<engine::BoxCollider> coll;

    void Awake() override;
    void OnEnable() override;

    void enableCollider();
    void disableCollider();
};
