/*
 * Sizes a UI element each tick from its parent's screen rectangle.
 */
#include "engine/ui/AspectCover.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

namespace engine {

void AspectCover::Update() {
    auto* rect = gameObject().GetComponent<RectTransform>();
    GameObject* parent = gameObject().transform().parent();
    auto* around = parent ? parent->GetComponent<RectTransform>() : nullptr;
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!around || !canvas || shape.x <= 0 || shape.y <= 0) return;
    const Rect room = around->screenRect();
    const float scale = canvas->scaleFactor();
    // The larger ratio covers both sides: shape 16x9 in a 1280x960 room at scale 1 gives ratios 80
    // and 106.67, hence about 1707x960.
    const float grow = std::max(room.w / scale / shape.x, room.h / scale / shape.y);
    rect->sizeDelta = {shape.x * grow, shape.y * grow};
}

}  // namespace engine
