#pragma once

#include "engine/scene/GameObject.h"

/// The first-run hints: the first one at the start, the second (once the aiming line shows)
/// after the second touch, both gone after the third. One step per touch, taken in the
/// frame after the touch begins.
class tutorialAn : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> tutorial1;
    engine::Ref<engine::GameObject> tutorial2;
    engine::Ref<engine::GameObject> lineRend;
    bool isTouched = false;

    void Start() override;
    void Update() override;
};
