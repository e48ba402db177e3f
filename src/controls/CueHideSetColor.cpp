/*
 * Copies the background colour once, on waking, with alpha forced to 1 so that nothing shows
 * through the sprite.
 */
#include "controls/CueHideSetColor.h"

#include "engine/render/Renderers.h"

using namespace engine;

void CueHideSetColor::Awake() {
    auto* sprite = gameObject().GetComponent<SpriteRenderer>();
    const Camera* cam = Camera::main();
    if (!sprite || !cam) return;
    const Color back = cam->backgroundColor;
    sprite->color = {back.r, back.g, back.b, 1};
}
