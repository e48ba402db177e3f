#pragma once

#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"

/// Shows or hides a cue's picture: every renderer on the cue object and below it (the
/// picture hangs off the pivot at the cue ball, so it usually sits on a child).
inline void setCuePictureVisible(engine::GameObject& cue, bool visible) {
    for (engine::Renderer* r : cue.GetComponents<engine::Renderer>()) r->setEnabled(visible);
    for (const auto& child : cue.transform().children())
        if (engine::GameObject* c = child.get()) setCuePictureVisible(*c, visible);
}
