#pragma once

#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btVector3.h>

#include <optional>

namespace engine::shapes {

/// A collision shape placed in the world: a sphere or an oriented box. The physics layer's
/// own sweeps, times of impact and trigger overlaps work on these, exactly, without Bullet.
struct WorldShape {
    enum class Kind { Sphere, Box };
    Kind kind = Kind::Sphere;
    btVector3 center{0, 0, 0};
    btMatrix3x3 basis = btMatrix3x3::getIdentity();  ///< box axes in world space (columns)
    btVector3 halfExtents{0, 0, 0};                  ///< box only
    btScalar radius = 0;                             ///< sphere only
    btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};
};

WorldShape makeSphere(const btVector3& center, btScalar radius);
WorldShape makeBox(const btVector3& center, const btMatrix3x3& basis, const btVector3& halfExtents);

inline btVector3 minOf(btVector3 a, const btVector3& b) {
    a.setMin(b);
    return a;
}
inline btVector3 maxOf(btVector3 a, const btVector3& b) {
    a.setMax(b);
    return a;
}

inline bool aabbOverlap(const btVector3& minA, const btVector3& maxA, const btVector3& minB,
                        const btVector3& maxB) {
    return minA.x() <= maxB.x() && maxA.x() >= minB.x() && minA.y() <= maxB.y() &&
           maxA.y() >= minB.y() && minA.z() <= maxB.z() && maxA.z() >= minB.z();
}

/// The point of the solid shape nearest to `p` (p itself when inside).
btVector3 closestPoint(const WorldShape& s, const btVector3& p);
/// Distance from `p` to the solid shape; zero inside.
btScalar distanceTo(const WorldShape& s, const btVector3& p);

/// First time in [0, tmax] at which the point `origin + velocity t` comes within `reach` of
/// the solid shape: a sphere of radius `reach` swept against it. Zero when it already is.
/// Boxes are solved by Newton steps on the distance, which is convex along the path, so the
/// steps approach the first touch from before it and never step past it.
std::optional<btScalar> sweep(const WorldShape& s, const btVector3& origin,
                              const btVector3& velocity, btScalar reach, btScalar tmax);

/// Whether a sphere moving in a straight line from `from` to `to` comes to overlap the
/// shape on the way, having not overlapped it at `from`.
bool entersOnTheWay(const WorldShape& s, const btVector3& from, const btVector3& to,
                    btScalar radius);

/// Whether two shapes overlap (touching does not count).
bool overlap(const WorldShape& a, const WorldShape& b);

/// A ray from outside the shape along unit `direction`: the distance to its surface and the
/// surface normal there. A ray that starts inside does not hit.
struct RayHit {
    btScalar distance;
    btVector3 normal;
};
std::optional<RayHit> raycast(const WorldShape& s, const btVector3& origin,
                              const btVector3& direction, btScalar maxDistance);

}  // namespace engine::shapes
