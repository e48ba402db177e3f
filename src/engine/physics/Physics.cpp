/*
 * Answers sphere and ray casts against the world's colliders, and passes the static Physics calls
 * on to the current runtime's world. Both casts normalize the direction, sync the world with the
 * transforms, then narrow the colliders by layer, trigger setting and bounding box before the
 * exact test, keeping the nearest hit. Sphere casts also remember recent answers, stored with
 * their arguments and the world's revision.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/app/Runtime.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// A cast sphere this little inside a shape at its origin still counts as touching it.
constexpr btScalar kQuerySlop = 1e-5f;

bool wanted(const Collider::Impl& c, std::uint32_t layerMask, QueryTriggers triggers) {
    // The & 31 keeps the shift within the mask's 32 bits; a mask of 4 admits layer 2 but not layer
    // 3.
    if (!((layerMask >> (c.layer & 31)) & 1u)) return false;
    return !(c.trigger && triggers == QueryTriggers::Ignore);
}

RaycastHit hitOf(const Collider::Impl& c, btScalar distance, const btVector3& point,
                 const btVector3& normal) {
    Collider& collider = c.owner;
    return {&collider, &collider.gameObject(), float(distance), fromBt(point), fromBt(normal)};
}

/// The nearest hit of a sphere swept from `origin` along the unit `dir`, in the world as it
/// stands (already synced).
std::optional<RaycastHit> castSphere(const PhysicsWorld::Impl& world, const Vec3& origin,
                                     const Vec3& dir, float radius, float maxDistance,
                                     std::uint32_t layerMask, QueryTriggers triggers) {
    const btVector3 o = toBt(origin), d = toBt(dir);
    const btScalar r = std::max(0.f, radius);
    const btVector3 end = o + d * maxDistance, e(r, r, r);
    // Bounds the whole sweep: radius 0.5 from the origin along x for 10 units spans x from -0.5 to
    // 10.5, and y and z from -0.5 to 0.5.
    const btVector3 lo = shapes::minOf(o, end) - e, hi = shapes::maxOf(o, end) + e;
    std::optional<RaycastHit> best;
    for (size_t i = 0; i < world.colliders.size(); ++i) {
        const Collider::Impl* c = world.colliders[i];
        if (!wanted(*c, layerMask, triggers)) continue;
        const shapes::WorldShape s = world.shapeOf(i);
        if (!shapes::aabbOverlap(lo, hi, s.aabbMin, s.aabbMax)) continue;
        // A shape the sphere already overlaps is not hit; one it just touches is hit at
        // once if the cast heads into it.
        const btScalar startGap = shapes::distanceTo(s, o) - r;
        // Stays empty when there is no hit. With radius 0.5, a shape 0.4 from the origin has a gap
        // of -0.1 and is skipped, one at 0.5 counts as touching, and one at 2 is swept.
        std::optional<btScalar> t;
        if (startGap < -kQuerySlop) continue;
        if (startGap <= kQuerySlop) {
            // The vector from the shape to the centre points outward, so a negative dot product
            // means the cast heads inward; sliding along the surface or leaving it is no hit.
            if ((o - shapes::closestPoint(s, o)).dot(d) < 0) t = 0;
        } else {
            t = shapes::sweep(s, o, d, r, maxDistance);
        }
        // At equal distances the collider earlier in the list is kept.
        if (!t || (best && *t >= best->distance)) continue;
        const btVector3 center = o + d * *t;
        const btVector3 point = shapes::closestPoint(s, center);
        btVector3 normal = center - point;
        // With a radius of 0 the centre lands on the surface and leaves no direction to normalize,
        // so the normal faces back along the cast.
        normal = normal.fuzzyZero() ? -d : normal.normalized();
        best = hitOf(*c, *t, point, normal);
    }
    return best;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius,
                                                   const Vec3& direction, float maxDistance,
                                                   std::uint32_t layerMask,
                                                   QueryTriggers triggers) {
    const Vec3 dir = direction.normalized();
    if (dir.approxZero() || maxDistance < 0) return std::nullopt;
    impl_->sync();  // queries see the transforms as code left them
    // The revision is read after the sync, so the key describes the world the cast will run in.
    Impl::CastMemo asked{.origin = origin,
                         .direction = dir,
                         .radius = radius,
                         .maxDistance = maxDistance,
                         .layerMask = layerMask,
                         .triggers = triggers,
                         .revision = impl_->revision,
                         .hit = std::nullopt};
    for (const Impl::CastMemo& m : impl_->castMemos)
        if (m.answers(asked)) return m.hit;
    asked.hit = castSphere(*impl_, origin, dir, radius, maxDistance, layerMask, triggers);
    // The slots are reused in turn, so the oldest answer is overwritten first; a cast that hit
    // nothing is stored as well.
    impl_->castMemos[impl_->nextCastMemo++ % impl_->castMemos.size()] = asked;
    return asked.hit;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                QueryTriggers triggers) {
    const Vec3 dir = direction.normalized();
    if (dir.approxZero() || maxDistance < 0) return std::nullopt;
    impl_->sync();
    const btVector3 o = toBt(origin), d = toBt(dir);
    const btVector3 end = o + d * maxDistance;
    // A ray has no width, so the box is not padded; along an axis it is flat in the other two
    // directions.
    const btVector3 lo = shapes::minOf(o, end), hi = shapes::maxOf(o, end);
    std::optional<RaycastHit> best;
    for (size_t i = 0; i < impl_->colliders.size(); ++i) {
        const Collider::Impl* c = impl_->colliders[i];
        if (!wanted(*c, layerMask, triggers)) continue;
        const shapes::WorldShape s = impl_->shapeOf(i);
        if (!shapes::aabbOverlap(lo, hi, s.aabbMin, s.aabbMax)) continue;
        const auto hit = shapes::raycast(s, o, d, maxDistance);
        if (!hit || (best && hit->distance >= best->distance)) continue;
        best = hitOf(*c, hit->distance, o + d * hit->distance, hit->normal);
    }
    return best;
}

// The static face of the scene's physics world ------------------------------

Vec3 Physics::gravity() { return Runtime::current().physics().gravity(); }

// The runtime is looked up on each call, so the setting goes to whichever world is current then.
void Physics::setGravity(const Vec3& g) { Runtime::current().physics().setGravity(g); }

std::optional<RaycastHit> Physics::SphereCast(const Vec3& origin, float radius,
                                              const Vec3& direction, float maxDistance,
                                              std::uint32_t layerMask, QueryTriggers triggers) {
    return Runtime::current().physics().sphereCast(origin, radius, direction, maxDistance,
                                                   layerMask, triggers);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    Runtime::current().physics().ignoreLayerCollision(layerA, layerB, ignore);
}

// Unlike SphereCast, no answer is remembered: repeating a call with a valid direction and distance
// walks the colliders again.
std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction,
                                           float maxDistance, std::uint32_t layerMask,
                                           QueryTriggers triggers) {
    return Runtime::current().physics().raycast(origin, direction, maxDistance, layerMask,
                                                triggers);
}

}  // namespace engine
