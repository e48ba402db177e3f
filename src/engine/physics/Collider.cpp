/*
 * Measures sphere and box colliders in world scale, builds their Bullet shapes, and tells when the
 * measured figures have fallen behind the component's fields or scale. Those figures live in the
 * Impl: measuring fills them, and both shape building and world-shape queries read them, so
 * measuring must come first. Enabling puts the Impl into the current physics world; disabling and
 * destruction take it out.
 */
#include <algorithm>
#include <cmath>

#include "engine/app/Runtime.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// Bullet keeps contacts up to 2 % of a shape's size apart and bounces them before they
// touch; the contact stepping brings shapes to touching distance itself, so contacts are
// kept only this close.
constexpr btScalar kContactBreakingRatio = 1e-3f;

template <class Base>
class TightShape : public Base {
public:
    using Base::Base;
    // The argument is ignored; the threshold follows the shape's own size, so a motion disc of 0.5
    // gives 0.0005.
    btScalar getContactBreakingThreshold(btScalar) const override {
        return kContactBreakingRatio * this->getAngularMotionDisc();
    }
};

Vec3 scaled(const Vec3& v, const Vec3& s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

}  // namespace

// Collider::Impl -----------------------------------------------------------

btTransform Collider::Impl::objectPose() const {
    return body ? body->body->getWorldTransform() : pose;
}

shapes::WorldShape Collider::Impl::worldShapeAt(const btTransform& objectPose) const {
    const btVector3 c = objectPose * offset;
    if (sphere) return shapes::makeSphere(c, radius);
    return shapes::makeBox(c, objectPose.getBasis(), halfExtents);
}

bool Collider::Impl::outOfDate(std::uint64_t stamp) {
    if (owner.shape_ == Shape::Sphere) {
        const auto& s = static_cast<const SphereCollider&>(owner);
        if (!sphere || s.radius != builtRadius || s.center != builtCenter) return true;
    } else {
        const auto& b = static_cast<const BoxCollider&>(owner);
        if (sphere || b.size != builtSize || b.center != builtCenter) return true;
    }
    // The world scale is read again only when the caller's stamp is newer than the last check;
    // sizes and centres are plain public fields, so they are compared first.
    if (stamp <= scaleStamp) return false;
    if (owner.transform().lossyScale() != builtScale) return true;
    scaleStamp = latestPoseStamp();
    return false;
}

// Reads derived-class fields through a static cast, so it must not run while the Collider base is
// being constructed or destroyed.
void Collider::Impl::measure() {
    const Vec3 s = owner.transform().lossyScale();
    builtScale = s;
    scaleStamp = latestPoseStamp();
    trigger = owner.isTrigger;
    if (owner.shape_ == Shape::Box) {
        const auto& b = static_cast<const BoxCollider&>(owner);
        sphere = false;
        builtSize = b.size;
        builtCenter = b.center;
        const Vec3 h = scaled(b.size, s) * 0.5f;
        halfExtents = btVector3(std::fabs(h.x), std::fabs(h.y), std::fabs(h.z));
    } else {
        // A sphere stays round: it takes the largest of the three scales.
        const auto& c = static_cast<const SphereCollider&>(owner);
        sphere = true;
        builtRadius = c.radius;
        builtCenter = c.center;
        radius = std::fabs(c.radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    }
    // Unlike the sizes, the offset keeps the scale's sign: a centre at x = 1 under a scale of -2
    // lands at -2, while a box 1 wide gets a half-extent of 1.
    offset = toBt(scaled(builtCenter, s));
}

void Collider::Impl::buildShape() {
    measure();
    // Bullet cannot take a shape of zero size; a degenerate one is kept a speck.
    constexpr btScalar kSpeck = 1e-6f;
    if (sphere) {
        // Only the Bullet shape is padded; the measured radius stays 0 for worldShapeAt.
        shape = std::make_unique<TightShape<btSphereShape>>(std::max(radius, kSpeck));
    } else {
        const btVector3 speck(kSpeck, kSpeck, kSpeck);
        auto box = std::make_unique<TightShape<btBoxShape>>(shapes::maxOf(halfExtents, speck));
        box->setMargin(0);  // sharp corners, as the collider describes
        shape = std::move(box);
    }
}

// Polls the material, whose public fields can change without notice, and returns true only when
// friction or bounciness differs from the last reading.
bool Collider::Impl::readMaterial() {
    const PhysicMaterial m = owner.material ? *owner.material : PhysicMaterial{};
    if (m.dynamicFriction == friction && m.bounciness == bounciness) return false;
    friction = m.dynamicFriction;
    bounciness = m.bounciness;
    return true;
}

// Collider -----------------------------------------------------------------

Collider::Collider(Shape shape) : impl_(std::make_unique<Impl>(*this)), shape_(shape) {}

Collider::~Collider() {
    if (impl_->world) impl_->world->removeCollider(*impl_);
}

void Collider::setMaterial(std::shared_ptr<PhysicMaterial> m) { material = std::move(m); }

Rigidbody* Collider::attachedRigidbody() const {
    if (impl_->body) return &impl_->body->owner;
    // Inside a world, no body on the Impl means there is none; outside one, the object itself is
    // searched.
    return impl_->world ? nullptr : gameObject().GetComponent<Rigidbody>();
}

Vec3 Collider::boundsExtents() const {
    // A scratch Impl is measured against the live transform, so a disabled collider gets an answer
    // too and the cached figures stay untouched.
    Impl probe(const_cast<Collider&>(*this));
    probe.measure();
    const Transform& t = transform();
    const shapes::WorldShape s =
        probe.worldShapeAt(btTransform(toBt(t.rotation()), toBt(t.position())));
    return fromBt((s.aabbMax - s.aabbMin) * 0.5f);
}

void Collider::Awake() {}

void Collider::OnEnable() { Runtime::current().physics().impl().addCollider(*impl_); }

void Collider::OnDisable() {
    if (impl_->world) impl_->world->removeCollider(*impl_);
}

void Collider::OnDestroy() {
    if (impl_->world) impl_->world->removeCollider(*impl_);
}

}  // namespace engine
