#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

/// Keeps a fast ball from passing through a cushion or a ball within one physics step: when
/// it moved farther than its smallest half-extent, a sphere sweep along the move puts it back
/// where it first touched something solid. A step in which the ball met something is left
/// alone: the physics bounced it there, and the straight line from where it was to where it
/// is runs past what it met. Balls of the same tag are never corrected against each other.
class DontGoThroughtThings : public engine::Behaviour {
public:
    std::uint32_t layerMask = engine::Physics::AllLayers;
    float minimumExtent = 0;
    float sqrMinimumExtent = 0;
    engine::Vec3 previousPosition;
    engine::Ref<engine::Rigidbody> myRigidbody;
    engine::Ref<engine::Collider> myCollider;
    float radius = 0;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    /// The body's velocity when `previousPosition` was taken: with the velocity now it bounds
    /// how far the physics step can have carried the ball.
    engine::Vec3 previousVelocity;
    /// The last physics step brought the ball a new contact.
    bool metSomething_ = false;
};
