#include "match/DontGoThroughtThings.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

/// Room for a step in which the ball changed speed more than once.
constexpr float kStepReach = 1.5f;
constexpr float kStepSlack = 0.01f;

/// Whether the swept ball can have gone through what its sweep hit: something solid, of
/// another tag, that did not move in the step.
bool passedThrough(const RaycastHit& hit, const std::string& ownTag) {
    if (!hit.gameObject || hit.gameObject->tag == ownTag || !hit.collider ||
        hit.collider->isTrigger)
        return false;
    const Rigidbody* other = hit.collider->attachedRigidbody();
    return !other || other->velocity().approxZero();
}

}  // namespace

void DontGoThroughtThings::Awake() {
    if (auto* sphere = gameObject().GetComponent<SphereCollider>())
        radius = sphere->radius * transform().localScale.x;
    myRigidbody = gameObject().GetComponent<Rigidbody>();
    myCollider = gameObject().GetComponent<Collider>();
    if (Rigidbody* body = myRigidbody.get()) previousPosition = body->position();
    if (Collider* shape = myCollider.get()) {
        const Vec3 e = shape->boundsExtents();
        minimumExtent = std::min({e.x, e.y, e.z});
        sqrMinimumExtent = minimumExtent * minimumExtent;
    }
}

void DontGoThroughtThings::OnEnable() {
    // A ball put back into play by code starts from where it was put, not from where it
    // was switched off.
    if (Rigidbody* body = myRigidbody.get()) {
        previousPosition = body->position();
        previousVelocity = body->velocity();
    }
    metSomething_ = false;
}

void DontGoThroughtThings::FixedUpdate() {
    Rigidbody* body = myRigidbody.get();
    if (!body) return;
    const Vec3 now = body->position();
    const Vec3 move = now - previousPosition;
    const float sqrMove = move.sqrMagnitude();

    // Only a move the physics step made can have gone through something; a ball placed by
    // code (re-spotted, dragged in hand, put in the potted-ball tube) jumped there on purpose.
    const float fastest = std::max(previousVelocity.magnitude(), body->velocity().magnitude());
    const float reach = fastest * Time::fixedDeltaTime() * kStepReach + kStepSlack;
    const bool stepped = sqrMove <= reach * reach;

    // The sweep sees everything where the step left it, so it can only judge what stood
    // still. A ball that met something in the step bounced there, and the straight line from
    // where it was to where it is cuts past what it met; one that set off touching what it
    // pushes on hits that at no distance; a ball that moved in the step may have crossed the
    // path after this one passed. None of these went through anything.
    if (stepped && !metSomething_ && sqrMove > sqrMinimumExtent) {
        const float length = std::sqrt(sqrMove);
        const Vec3 dir = move / length;
        if (auto hit = Physics::SphereCast(previousPosition, radius, dir, length, layerMask);
            hit && hit->distance > 0 && passedThrough(*hit, gameObject().tag))
            body->transform().setPosition(previousPosition + dir * hit->distance);
    }
    previousPosition = body->position();
    previousVelocity = body->velocity();
    metSomething_ = false;
}

void DontGoThroughtThings::OnCollisionEnter(const Collision&) { metSomething_ = true; }
