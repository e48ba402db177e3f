/*
 * Applies cloth friction to a ball on each physics tick: sliding turns into rolling, rolling slows
 * down, and spin about Z wears off. `FixedUpdate` picks the bodies this concerns and passes their
 * velocities through `apply`, which works on its arguments alone. One set of cloth settings serves
 * all balls.
 */
#include "engine/physics/ClothContact.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

ClothContact::Cloth& ClothContact::cloth() {
    static Cloth shared;
    return shared;
}

// Changes `v` and `w` in place; `radius` must be above zero, as it is divided by.
void ClothContact::apply(Vec3& v, Vec3& w, float radius, float dt, const Cloth& c) {
    const float R = radius;
    const float g = c.gravity;
    // The ball touches the cloth at (0, 0, +R) from its centre (Z points into the table).
    float ux = v.x + R * w.y;
    float uy = v.y - R * w.x;
    const float slip = std::hypot(ux, uy);
    // Friction takes one part of the slip from the velocity and 2.5 parts through the spin of a
    // solid ball, hence 3.5.
    const float slipLoss = 3.5f * c.slidingFriction * g * dt;
    if (slip > slipLoss) {
        const float nx = ux / slip, ny = uy / slip;
        v.x -= c.slidingFriction * g * nx * dt;
        v.y -= c.slidingFriction * g * ny * dt;
        const float k = 5.f * c.slidingFriction * g / (2.f * R) * dt;
        w.x += k * ny;
        w.y -= k * nx;
    } else {
        // The slip would end inside this tick: land exactly on rolling, then roll.
        v.x -= 2.f / 7.f * ux;
        v.y -= 2.f / 7.f * uy;
        const float speed = std::hypot(v.x, v.y);
        // Stops at zero, so resistance cannot push the ball backwards.
        const float slower = std::max(0.f, speed - c.rollingResistance * g * dt);
        if (speed > 0) {
            v.x *= slower / speed;
            v.y *= slower / speed;
        }
        // Rolling means no slip, which fixes the spin from the velocity. A ball at v.x = 7 without
        // spin has slip 7 and drops to 5, before rolling loss, with w.y = -5 / R.
        w.x = v.y / R;
        w.y = -v.x / R;
    }
    const float spinLoss = c.spinDeceleration * dt;
    w.z = std::fabs(w.z) <= spinLoss ? 0.f : w.z - std::copysign(spinLoss, w.z);
}

void ClothContact::FixedUpdate() {
    auto* body = gameObject().GetComponent<Rigidbody>();
    auto* sphere = gameObject().GetComponent<SphereCollider>();
    if (!body || !sphere || body->isKinematic() || body->IsSleeping()) return;
    // Only a ball held in the table plane gets cloth friction.
    if (!(body->constraints() & FreezePositionZ)) return;
    Vec3 v = body->velocity();
    Vec3 w = body->angularVelocity();
    if (v.approxZero() && w.approxZero()) return;
    // Takes the X scale for the whole ball, so the scale has to be uniform.
    const float radius = sphere->radius * transform().lossyScale().x;
    apply(v, w, radius, Time::fixedDeltaTime(), cloth());
    body->setVelocity(v);
    body->setAngularVelocity(w);
}

}  // namespace engine
