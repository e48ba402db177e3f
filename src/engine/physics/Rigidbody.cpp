/*
 * Keeps a Bullet body in step with the component's mass, constraints, kinematic flag and
 * velocities. The body exists from construction on, but it joins the world in OnEnable and leaves
 * it in OnDisable, OnDestroy or the destructor, so code that needs the world tests impl_->world
 * first. Mass, kinematic flag and constraints are stored before applyMass runs, because it reads
 * them back from the owner. While the body is kinematic, velocity changes, impulses, Sleep and
 * WakeUp are ignored.
 */
#include <algorithm>

#include "engine/app/Runtime.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Bullet takes a mass of zero for a static body, so setMass raises zero and negative masses to
// this floor.
constexpr float kMinMass = 1e-7f;
}

// Rigidbody::Impl ----------------------------------------------------------

Rigidbody::Impl::Impl(Rigidbody& r) : owner(r) {
    // Without a motion state the pose lives in the body's own world transform. Zero inertia gives
    // a zero inverse, so impulses cannot spin the body until applyMass has computed a real one.
    btRigidBody::btRigidBodyConstructionInfo info(r.mass(), nullptr, &emptyShape,
                                                  btVector3(0, 0, 0));
    body = std::make_unique<btRigidBody>(info);
    // Gravity and drag are applied by the world per body; sleep is the game's decision,
    // never Bullet's (its thresholds would freeze slowly rolling balls).
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setDamping(0, 0);
    body->setSleepingThresholds(0, 0);
    // The body points back at this Impl, which must therefore keep its address while the body
    // lives.
    body->setUserPointer(this);
    body->setUserIndex2(kBodyTag);
}

// One factor per world axis, 0 where frozen: FreezePositionZ alone gives (1, 1, 0). Bullet scales
// impulses by it, and the setters scale velocities by it themselves.
btVector3 Rigidbody::Impl::linearFactor() const {
    const std::uint32_t c = owner.constraints();
    return {c & FreezePositionX ? 0.f : 1.f, c & FreezePositionY ? 0.f : 1.f,
            c & FreezePositionZ ? 0.f : 1.f};
}

btVector3 Rigidbody::Impl::angularFactor() const {
    const std::uint32_t c = owner.constraints();
    return {c & FreezeRotationX ? 0.f : 1.f, c & FreezeRotationY ? 0.f : 1.f,
            c & FreezeRotationZ ? 0.f : 1.f};
}

// Must run again whenever mass, constraints, the kinematic flag or the parts change, since the
// inertia is derived from the parts.
void Rigidbody::Impl::applyMass() {
    // The flags are read and written back before setMassProps, which sets or clears Bullet's
    // static flag by the mass; writing the old flags afterwards would undo that.
    const int flags = body->getCollisionFlags();
    if (owner.isKinematic()) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        const btScalar m = owner.mass();
        // With mass 2 and no parts each axis gets 0.8, that is 2/5 m r² at radius 1.
        btVector3 inertia(0, 0, 0);
        if (parts.size() == 1)
            parts[0]->shape->calculateLocalInertia(m, inertia);  // exact for a lone shape
        else if (!parts.empty())
            body->getCollisionShape()->calculateLocalInertia(m, inertia);
        else
            inertia = btVector3(0.4f, 0.4f, 0.4f) * m;  // a unit ball, so impulses still spin it
        body->setMassProps(m, inertia);
        // Only the kinematic state is lifted, so a sleeping body stays asleep when its mass
        // changes. It has to be forced: setActivationState does not leave DISABLE_DEACTIVATION.
        if (body->getActivationState() == DISABLE_DEACTIVATION)
            body->forceActivationState(ACTIVE_TAG);
    }
    body->setLinearFactor(linearFactor());
    body->setAngularFactor(angularFactor());
    // setMassProps changes only the local inertia; this turns it into the world-space tensor for
    // the current orientation.
    body->updateInertiaTensor();
}

// Shortens the spin and keeps its axis: at a limit of 7, (6, 8, 0) has length 10 and becomes (4.2,
// 5.6, 0). The strict comparison also keeps a zero length out of the division.
void Rigidbody::Impl::clampAngularVelocity() {
    const btVector3 w = body->getAngularVelocity();
    const btScalar limit = std::max(0.f, owner.maxAngularVelocity);
    const btScalar len2 = w.length2();
    if (len2 > limit * limit) body->setAngularVelocity(w * (limit / std::sqrt(len2)));
}

double Rigidbody::Impl::kineticEnergy(const btVector3& v, const btVector3& w) const {
    // Multiplying by the basis from the left applies its transpose, which brings the spin into the
    // body's frame, where the inertia is diagonal.
    const btVector3 local = w * body->getWorldTransform().getBasis();
    const btVector3 inertia = body->getLocalInertia();
    return 0.5 * owner.mass() * v.length2() +
           0.5 * (inertia.x() * local.x() * local.x() + inertia.y() * local.y() * local.y() +
                  inertia.z() * local.z() * local.z());
}

// Rigidbody ----------------------------------------------------------------

Rigidbody::Rigidbody() { impl_ = std::make_unique<Impl>(*this); }

// The world has to let go of the body before impl_ frees it.
Rigidbody::~Rigidbody() {
    if (impl_->world) impl_->world->removeBody(*impl_);
}

void Rigidbody::setMass(float mass) {
    mass_ = std::max(mass, kMinMass);
    impl_->applyMass();
}

Vec3 Rigidbody::velocity() const { return fromBt(impl_->body->getLinearVelocity()); }

void Rigidbody::setVelocity(const Vec3& v) {
    if (kinematic_) return;
    const btVector3 value = toBt(v) * impl_->linearFactor();
    impl_->body->setLinearVelocity(value);
    // A zero velocity is written without waking, so stopping a sleeping body leaves it asleep.
    if (!value.fuzzyZero()) WakeUp();
}

Vec3 Rigidbody::angularVelocity() const { return fromBt(impl_->body->getAngularVelocity()); }

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (kinematic_) return;
    const btVector3 value = toBt(w) * impl_->angularFactor();
    impl_->body->setAngularVelocity(value);
    // The clamp reads the spin from the body, so it has to follow the write.
    impl_->clampAngularVelocity();
    if (!value.fuzzyZero()) WakeUp();
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (impl_->world)
        impl_->world->rebuildBody(*impl_);  // static pairs are filtered anew
    else
        impl_->applyMass();
}

void Rigidbody::setConstraints(std::uint32_t constraints) {
    constraints_ = constraints;
    impl_->applyMass();
    btRigidBody& b = *impl_->body;
    // The factors only mask later impulses; speed already present along a newly frozen axis would
    // carry on without this.
    b.setLinearVelocity(b.getLinearVelocity() * impl_->linearFactor());
    b.setAngularVelocity(b.getAngularVelocity() * impl_->angularFactor());
}

void Rigidbody::Sleep() {
    if (kinematic_) return;
    // A move made by code before the call lands first, so that it does not wake the body.
    if (impl_->world) impl_->world->syncBody(*impl_);
    btRigidBody& b = *impl_->body;
    // A sleeping body would keep its velocities and move off with them once woken.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (kinematic_) return;
    impl_->body->activate(true);
}

bool Rigidbody::IsSleeping() const { return !kinematic_ && !impl_->awake(); }

void Rigidbody::AddForce(const Vec3& impulse) {
    if (kinematic_) return;
    // The change of velocity is immediate and does not depend on a time step: an impulse of 1 on
    // mass 0.5 adds 2.
    impl_->body->applyCentralImpulse(toBt(impulse));
    WakeUp();
}

void Rigidbody::AddForceAtPosition(const Vec3& impulse, const Vec3& worldPoint) {
    if (kinematic_) return;
    // The shape may have been resized since the last step; the spin depends on it. The
    // transform is the body's pose, even when code has just moved it.
    if (impl_->world) impl_->world->syncBody(*impl_);
    impl_->body->applyImpulse(toBt(impulse), toBt(worldPoint - transform().position()));
    impl_->clampAngularVelocity();
    WakeUp();
}

Vec3 Rigidbody::position() const { return transform().position(); }

void Rigidbody::Awake() {}

void Rigidbody::OnEnable() { Runtime::current().physics().impl().addBody(*impl_); }

void Rigidbody::OnDisable() {
    if (impl_->world) impl_->world->removeBody(*impl_);
}

void Rigidbody::OnDestroy() {
    if (impl_->world) impl_->world->removeBody(*impl_);
}

}  // namespace engine
