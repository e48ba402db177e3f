#pragma once

#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

/// On the hide zone: whatever on layer 10 comes into it is switched off a second later.
class ballhide : public engine::Behaviour {
public:
    /// The layer of the balls this zone puts away.
    static constexpr int kHiddenLayer = 10;

    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Coroutine hideLater(engine::Ref<engine::GameObject> object);
};
