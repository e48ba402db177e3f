#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace engine {

/// On a UI element that belongs to something in the scene: in every frame tick (and when it
/// starts) the element is moved so that its pivot lies where the main camera shows `target`'s
/// position plus `offset` (scene units); also when it is shown. It keeps its size in canvas pixels,
/// so it stays beside its object on a screen of any shape. Without a target or a camera it stays
/// put.
class ScenePin : public Behaviour {
public:
    Ref<GameObject> target;
    Vec3 offset;

    void OnEnable() override { Update(); }
    void Start() override { Update(); }
    void Update() override;
};

}  // namespace engine
