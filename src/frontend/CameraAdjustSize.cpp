/*
 * Sets the main camera's view size once, from the screen's shape.
 */
#include "frontend/CameraAdjustSize.h"

#include "engine/render/Renderers.h"

float CameraAdjustSize::adjustedSize(float size, int width, int height) {
    // Size 5 becomes 6 at 1280 x 720 and 12 at 640 x 720.
    return size * 1280.f / 720.f * static_cast<float>(height) / static_cast<float>(width) * 1.2f;
}

void CameraAdjustSize::Start() {
    engine::Camera* camera = engine::Camera::main();
    // The width is a divisor in adjustedSize.
    if (!camera || engine::Screen::width() <= 0) return;
    camera->orthographicSize =
        adjustedSize(camera->orthographicSize, engine::Screen::width(), engine::Screen::height());
}
