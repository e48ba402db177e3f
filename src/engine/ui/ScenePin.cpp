/*
 * Moves a UI element each tick by the distance its pivot is off the target's screen point.
 */
#include "engine/ui/ScenePin.h"

#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"

namespace engine {

void ScenePin::Update() {
    GameObject* object = target.get();
    Camera* camera = Camera::main();
    auto* rect = gameObject().GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!object || !camera || !canvas) return;
    const Vec3 wanted = camera->WorldToScreenPoint(object->transform().position() + offset);
    const Rect now = rect->screenRect();
    const float scale = canvas->scaleFactor();
    // Correcting the present offset avoids solving for anchors and parent: 30 screen pixels off at
    // scale 1.5 adds 20 canvas pixels.
    rect->anchoredPosition.x += (wanted.x - (now.x + rect->pivot.x * now.w)) / scale;
    rect->anchoredPosition.y += (wanted.y - (now.y + rect->pivot.y * now.h)) / scale;
}

}  // namespace engine
