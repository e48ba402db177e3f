/*
 * Multiplies an object ball's velocity by 15 on entry, then writes the remembered entry velocity
 * back on each stay and on exit, so the boost lasts only until the next of those callbacks.
 */
#include "match/speeduppots.h"

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

constexpr float kEntryBoost = 15.f;

Rigidbody* objectBall(Collider& other) {
    return other.gameObject().tag == "Ball" ? other.attachedRigidbody() : nullptr;
}

void logVelocity(const GameObject& ball, const Vec3& v) {
    Log::print(ball.name, " v   ", "(", v.x, ", ", v.y, ", ", v.z, ")");
}

}  // namespace

void speeduppots::OnTriggerEnter(Collider& other) {
    Rigidbody* body = objectBall(other);
    if (!body) return;
    // Read before the boost: a ball entering at 2 units is set to 30, but 2 is what stay and exit
    // restore.
    velocity = body->velocity();
    logVelocity(other.gameObject(), velocity);
    body->setVelocity(velocity * kEntryBoost);
    logVelocity(other.gameObject(), body->velocity());
}

void speeduppots::OnTriggerStay(Collider& other) {
    if (Rigidbody* body = objectBall(other)) body->setVelocity(velocity);
}

void speeduppots::OnTriggerExit(Collider& other) {
    Rigidbody* body = objectBall(other);
    if (!body) return;
    logVelocity(other.gameObject(), body->velocity());
    body->setVelocity(velocity);
    logVelocity(other.gameObject(), body->velocity());
}
