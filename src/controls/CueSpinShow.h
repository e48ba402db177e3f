#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"

class CueController;

/// The small cue-ball icon of the match screen: a press on it opens the spin selector while
/// the side at the table has not yet played its shot.
class CueSpinShow : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> bigCueSpin;
    engine::Ref<engine::GameObject> blackRect;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Animator> anim2;
    engine::Ref<CueController> cueControllerScript;

    void Awake() override;
    void OnMouseDown() override;
};
