#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// On a centred UI element such as a background picture: in every frame tick, when it
/// starts and when it is shown, its size becomes `shape` scaled just enough to cover its whole
/// parent, so the picture keeps its proportions on any screen and is cut at two sides instead of
/// leaving bars. Sizes are canvas pixels.
class AspectCover : public Behaviour {
public:
    Vec2 shape{16, 9};

    void OnEnable() override { Update(); }
    void Start() override { Update(); }
    void Update() override;
};

}  // namespace engine
