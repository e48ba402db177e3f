#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// The cloth under a ball that rolls on the table. Balls in play have their Z position
/// frozen, so the physics world never sees the table; this component stands in for that
/// contact on every physics tick, before the step: the slip of the ball's lowest point
/// (velocity plus the spin's surface velocity there) is opposed by sliding friction until
/// the ball rolls, a rolling ball slows by rolling resistance, and spin about the table
/// normal decays. It acts only while the ball's Z position is frozen (on the table), is not
/// kinematic and moves; a ball at rest stays asleep.
class ClothContact : public Component {
public:
    /// Cloth figures in the game's units (a ball of radius 0.18 against a real 28.6 mm ball,
    /// times kept real). Sliding is a real cloth's, so draw, follow and stun behave as on a
    /// real table. The game's table is short for its balls and its shots are quick, so rolling
    /// resistance is eight times a real cloth's: a medium shot crosses the table in about a
    /// second and runs two or three lengths, a full-power break settles within a few seconds,
    /// and a stun shot stops dead instead of creeping on. Spin about the normal dies twice as
    /// fast as on a real cloth, so a ball stops spinning about when it stops rolling.
    struct Cloth {
        float gravity = 61.8f;            ///< 9.81 m/s² at the game's length scale
        float slidingFriction = 0.2f;     ///< μs
        float rollingResistance = 0.08f;  ///< μr: a ball rolls v² / 9.9 units
        float spinDeceleration = 20.f;    ///< rad/s² of spin about the table normal
    };
    static Cloth& cloth();  ///< shared by every ball

    void FixedUpdate() override;

    /// One tick of the cloth model on a ball of radius `radius`; exposed for tests.
    static void apply(Vec3& velocity, Vec3& angularVelocity, float radius, float dt,
                      const Cloth& c);
};

}  // namespace engine
