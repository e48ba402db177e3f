#include "controls/CircleLineRenderer.h"

#include <cmath>

#include "engine/physics/Physics.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;
/// Where the first point sits on the ring, in degrees from the ring's top.
constexpr float kFirstPointDegrees = 20.f;

}  // namespace

void CircleLineRenderer::Awake() {
    lineRenderer = gameObject().GetComponent<LineRenderer>();
    LineRenderer* line = lineRenderer.get();
    if (!line) return;
    // The last point repeats the first, so the polyline closes the ring by itself.
    line->setPositionCount(segments + 1);
    line->useWorldSpace = false;
    line->loop = false;
    if (GameObject* white = GameObject::Find("WhiteBall"))
        if (auto* sphere = white->GetComponent<SphereCollider>())
            xradius = yradius = sphere->radius * kRadiusRatio;
    CreatePoints();
}

void CircleLineRenderer::CreatePoints() {
    LineRenderer* line = lineRenderer.get();
    if (!line || segments < 1) return;
    line->setPositionCount(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        const float a = (kFirstPointDegrees + float(i) * 360.f / float(segments)) * kPi / 180.f;
        line->positions[size_t(i)] = {std::sin(a) * xradius, std::cos(a) * yradius, 0};
    }
}
