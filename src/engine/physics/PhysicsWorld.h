#pragma once

#include <memory>
#include <optional>

#include "engine/physics/Physics.h"

namespace engine {

/// The physics world of the running scene, over Bullet. The runtime calls `step` once per
/// physics tick after the behaviours' FixedUpdate; inside, the world steps from contact to
/// contact so that fast balls meet at touching distance, then dispatches collision and
/// trigger events to behaviours (never from inside Bullet). Creating or destroying bodies
/// while it steps is an error.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void step(float dt);

    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    /// Objects on these layers pass through each other; queries still see both.
    void ignoreLayerCollision(int layerA, int layerB, bool ignore);

    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance, std::uint32_t layerMask,
                                         QueryTriggers triggers);
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      std::uint32_t layerMask, QueryTriggers triggers);

    /// Figures of the last step, for tests and benchmarks.
    struct Stats {
        int bulletSteps = 0;     ///< Bullet steps taken inside the last tick
        float worstOverlap = 0;  ///< deepest ball-ball penetration seen in the last tick
        bool fellBack = false;   ///< the tick hit the cap on steps and finished in fixed ones
    };
    const Stats& lastStats() const { return stats_; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    Stats stats_;
};

}  // namespace engine
