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

    /// A step that would change nothing is not taken: when every body sleeps at rest and a
    /// step has found it so since anything last changed, with no trigger overlap to report
    /// again, the world stays as it is (bit for bit as a step would leave it) and no event
    /// comes.
    void step(float dt);
    /// Every world's: off only to show that skipping changes nothing.
    static inline bool skipsStillSteps = true;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    /// Objects on these layers pass through each other; queries still see both.
    void ignoreLayerCollision(int layerA, int layerB, bool ignore);

    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance, std::uint32_t layerMask,
                                         QueryTriggers triggers);
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      std::uint32_t layerMask, QueryTriggers triggers);

    /// Figures of the last step taken, for tests and benchmarks.
    struct Stats {
        int bulletSteps = 0;     ///< Bullet steps taken inside the last tick
        float worstOverlap = 0;  ///< deepest ball-ball penetration seen in the last tick
        bool fellBack = false;   ///< the tick hit the cap on steps and finished in fixed ones
        bool skipped = false;    ///< the last tick was left out, at rest; the rest is older
    };
    const Stats& lastStats() const { return stats_; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    Stats stats_;
    bool stillLastStep_ = false;  ///< the last step began and ended at rest, changing nothing
    std::uint64_t revisionLeft_ = 0;
};

}  // namespace engine
