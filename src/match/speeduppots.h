#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

/// On the trigger volume at a pocket mouth: drives object balls (tag exactly "Ball") on into
/// the pocket at the speed they came in with, whatever the drag.
class speeduppots : public engine::Behaviour {
public:
    /// The velocity of the last object ball that came in; shared by every ball inside.
    engine::Vec3 velocity;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
