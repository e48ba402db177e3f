#pragma once

#include "engine/scene/GameObject.h"

/// Keeps its object upright on screen whatever its parent's rotation.
class lockHandRotation : public engine::Behaviour {
public:
    void Update() override;
};
