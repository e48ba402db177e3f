#pragma once

#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"

/// The fine-aim strip beside the table: while it is held, aiming turns the cue finely, and
/// the strip's ribbed picture scrolls with the finger, ticking as it goes.
class offsetRotate : public engine::Behaviour {
public:
    engine::Ref<engine::MeshRenderer> rend;

    /// One repeat of the strip's picture per this many scene units of pointer height.
    static constexpr float kUnitsPerRepeat = 15.f;

    void Awake() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;
};
