#pragma once

#include <cstdint>

#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"

/// Draws a ring a little smaller than the cue ball around its object's origin, as a closed
/// polyline in the object's own space (the ghost ball of the aim line).
class CircleLineRenderer : public engine::Behaviour {
public:
    std::int32_t segments = 20;
    float xradius = 0;
    float yradius = 0;
    engine::Ref<engine::LineRenderer> lineRenderer;

    /// The ring's size against the cue ball's collision sphere.
    static constexpr float kRadiusRatio = 0.95f;

    /// Needs the scene object "WhiteBall" with a collision sphere and a polyline on its own
    /// object.
    void Awake() override;
    /// Recomputes the ring's points from the current radii.
    void CreatePoints();
};
