/*
 * Centres and sizes the object's camera from the current screen, doing nothing without a Camera.
 */
#include "engine/render/CameraFit.h"

#include <algorithm>

#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"

namespace engine {

float CameraFit::fittedSize(Vec2 size, int width, int height) {
    if (width <= 0 || height <= 0) return size.y * 0.5f;
    const float aspect = float(width) / float(height);
    // The larger need wins: 16 x 9 on a square screen gives max(4.5, 8) = 8.
    return std::max(size.y * 0.5f, size.x * 0.5f / aspect);
}

void CameraFit::fit() {
    auto* camera = gameObject().GetComponent<Camera>();
    if (!camera) return;
    camera->orthographicSize = fittedSize(size, Screen::width(), Screen::height());
    Transform& t = gameObject().transform();
    // Read for its z, which stays.
    const Vec3 at = t.position();
    t.setPosition({centre.x, centre.y, at.z});
}

}  // namespace engine
