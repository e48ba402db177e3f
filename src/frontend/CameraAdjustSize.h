#pragma once

#include "engine/scene/Component.h"

/// Once when its scene starts, scales the main camera's view so the scene keeps the width it
/// has on a 1280 x 720 screen (times 1.2) on a screen of any shape.
class CameraAdjustSize : public engine::Behaviour {
public:
    void Start() override;
    /// The new orthographic size for size `size` on a `width` x `height` screen.
    static float adjustedSize(float size, int width, int height);
};
