#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// On the object of an orthographic camera: keeps a rectangle of the scene in view on a
/// screen of any shape. The camera is centred on the rectangle and sized so that it fills
/// the screen's height, or its width when the screen is too narrow for that; the rest of
/// the screen shows more of the scene round it. Set when it is created and again in every
/// frame tick, so it follows a window that is resized.
class CameraFit : public Behaviour {
public:
    Vec2 centre;       ///< of the rectangle, scene units
    Vec2 size{16, 9};  ///< width and height of the rectangle, scene units

    void Awake() override { fit(); }
    void Update() override { fit(); }

    /// Half the view height that shows `size` whole on a `width` x `height` screen.
    static float fittedSize(Vec2 size, int width, int height);

private:
    void fit();
};

}  // namespace engine
