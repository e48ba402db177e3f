/*
 * Answers geometric questions about spheres and oriented boxes: nearest point, distance, overlap,
 * ray hits, and when a moving ball first comes within reach. Box queries against a point, ball or
 * ray move into the box's own frame, where it is centred on the origin and clamping to the half
 * extents gives the nearest point. Nothing is kept between calls. The bounds are computed once, in
 * makeSphere and makeBox, so a shape whose fields are changed later has to be made anew for them
 * to fit.
 */
#include "engine/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>

namespace engine::shapes {

namespace {

// Newton steps stop this close to the wanted distance (scene units): well below the float
// resolution of table coordinates times ten, well above it times one.
constexpr btScalar kSweepTolerance = 2e-6f;
constexpr int kMaxNewtonSteps = 32;

// Multiplying by the basis from the left applies its transpose, which is the inverse only while
// the basis is a pure rotation.
btVector3 toLocal(const WorldShape& s, const btVector3& p) { return (p - s.center) * s.basis; }
btVector3 toLocalDirection(const WorldShape& s, const btVector3& v) { return v * s.basis; }

// A point inside the box comes back unchanged. Half extents must not be negative, since std::clamp
// needs its bounds in order.
btVector3 clampToBox(const btVector3& q, const btVector3& h) {
    return {std::clamp(q.x(), -h.x(), h.x()), std::clamp(q.y(), -h.y(), h.y()),
            std::clamp(q.z(), -h.z(), h.z())};
}

std::optional<btScalar> sweepSphere(const WorldShape& s, const btVector3& origin,
                                    const btVector3& velocity, btScalar reach, btScalar tmax) {
    // |m + u t| = R, in double: the smaller root, in the form that does not cancel.
    const btVector3 m3 = origin - s.center;
    const double mx = m3.x(), my = m3.y(), mz = m3.z();
    const double ux = velocity.x(), uy = velocity.y(), uz = velocity.z();
    const double R = double(reach) + double(s.radius);
    const double c = mx * mx + my * my + mz * mz - R * R;
    // A ball already within reach gives 0, even when it is moving away.
    if (c <= 0) return btScalar(0);
    const double a = ux * ux + uy * uy + uz * uz;
    const double b = mx * ux + my * uy + mz * uz;
    // With the ball outside, b >= 0 means that the distance is not shrinking, so no touch can
    // follow.
    if (b >= 0 || a == 0) return std::nullopt;
    const double disc = b * b - a * c;
    if (disc < 0) return std::nullopt;
    // From x = -5 at velocity 10 towards a unit sphere at the origin, with reach 1: c = 21, b =
    // -50, disc = 400, so t = 21 / 70 = 0.3, where the centres are 2 apart.
    const double t = c / (-b + std::sqrt(disc));
    if (t > tmax) return std::nullopt;
    return btScalar(t);
}

// Newton's method on the distance between the moving centre and the box. Along a straight line
// that distance is a convex function of time, so the steps approach the touch from before and do
// not jump past it. From x = -5 at velocity 10 towards a box of half extent 1, with reach 0.5, the
// first step gives 3.5 / 10 = 0.35, which is the touch.
std::optional<btScalar> sweepBox(const WorldShape& s, const btVector3& origin,
                                 const btVector3& velocity, btScalar reach, btScalar tmax) {
    const btVector3 q0 = toLocal(s, origin);
    const btVector3 u = toLocalDirection(s, velocity);
    btScalar t = 0;
    for (int i = 0; i < kMaxNewtonSteps; ++i) {
        const btVector3 q = q0 + u * t;
        const btVector3 d = q - clampToBox(q, s.halfExtents);
        const btScalar dist = d.length();
        const btScalar f = dist - reach;
        if (f <= kSweepTolerance || dist <= 0) return t;
        const btScalar slope = d.dot(u) / dist;
        if (slope >= 0) return std::nullopt;  // the closest approach is behind us
        t -= f / slope;
        // The steps stay at or before the touch, so once one passes tmax the touch lies beyond it
        // too.
        if (t > tmax) return std::nullopt;
    }
    return t;  // still just before the touch: a safe answer
}

// Each world axis gets the sum of the half extents' projections on it: (2, 1, 1) turned 45 degrees
// about z reaches about 2.12 in x and y, and 1 in z.
void boxAabb(WorldShape& s) {
    const btMatrix3x3 absBasis = s.basis.absolute();
    const btVector3 e = absBasis * s.halfExtents;
    s.aabbMin = s.center - e;
    s.aabbMax = s.center + e;
}

bool boxesOverlap(const WorldShape& a, const WorldShape& b) {
    // Separating axes: the three faces of each box and the nine edge cross products.
    const btVector3& ha = a.halfExtents;
    const btVector3& hb = b.halfExtents;
    btScalar R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds b's axes as seen from a's frame, so the tests below need no further change
            // of frame.
            R[i][j] = a.basis.getColumn(i).dot(b.basis.getColumn(j));
            // Parallel edges have a zero cross product, and without the margin the edge test would
            // compare 0 >= 0 and report overlapping aligned boxes as apart.
            absR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    const btVector3 d = b.center - a.center;
    const btScalar t[3] = {d.dot(a.basis.getColumn(0)), d.dot(a.basis.getColumn(1)),
                           d.dot(a.basis.getColumn(2))};
    // One axis with a gap settles it; overlap is reported only after all fifteen have failed to
    // separate the boxes.
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::fabs(t[i]) >= ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        const btScalar tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) >= ra + hb[j]) return false;
    }
    // The cross products are not normalised: their length scales both sides of the comparison
    // alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const btScalar rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            const btScalar dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist >= ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

WorldShape makeSphere(const btVector3& center, btScalar radius) {
    WorldShape s;
    s.kind = WorldShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    const btVector3 e(radius, radius, radius);
    s.aabbMin = center - e;
    s.aabbMax = center + e;
    return s;
}

// The basis must be a rotation and the half extents must not be negative; neither is checked here.
WorldShape makeBox(const btVector3& center, const btMatrix3x3& basis,
                   const btVector3& halfExtents) {
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.center = center;
    s.basis = basis;
    s.halfExtents = halfExtents;
    boxAabb(s);
    return s;
}

btVector3 closestPoint(const WorldShape& s, const btVector3& p) {
    if (s.kind == WorldShape::Kind::Sphere) {
        const btVector3 d = p - s.center;
        const btScalar len = d.length();
        // Points inside are their own closest point, which also keeps the centre itself from
        // dividing by a zero length.
        return len <= s.radius ? p : s.center + d * (s.radius / len);
    }
    return s.center + s.basis * clampToBox(toLocal(s, p), s.halfExtents);
}

// Zero anywhere inside, so the result tells nothing about depth.
btScalar distanceTo(const WorldShape& s, const btVector3& p) {
    if (s.kind == WorldShape::Kind::Sphere)
        return std::max(btScalar(0), (p - s.center).length() - s.radius);
    const btVector3 q = toLocal(s, p);
    return (q - clampToBox(q, s.halfExtents)).length();
}

// The result is in units of the velocity: a velocity per second gives seconds, a whole
// displacement gives the fraction of the path.
std::optional<btScalar> sweep(const WorldShape& s, const btVector3& origin,
                              const btVector3& velocity, btScalar reach, btScalar tmax) {
    return s.kind == WorldShape::Kind::Sphere ? sweepSphere(s, origin, velocity, reach, tmax)
                                              : sweepBox(s, origin, velocity, reach, tmax);
}

// Reports a ball that starts clear of the shape and gets into it, also when it has passed right
// through by the end.
bool entersOnTheWay(const WorldShape& s, const btVector3& from, const btVector3& to,
                    btScalar radius) {
    if (distanceTo(s, from) < radius) return false;
    if (distanceTo(s, to) < radius) return true;
    const auto t = sweep(s, from, to - from, radius, 1);
    // Sweep gives 0 for a ball that already touches at the start, and that does not count as
    // entering.
    return t && *t > 0;
}

// Tests with a sphere are strict: two unit spheres exactly 2 apart do not overlap.
bool overlap(const WorldShape& a, const WorldShape& b) {
    using Kind = WorldShape::Kind;
    if (a.kind == Kind::Sphere && b.kind == Kind::Sphere)
        return (a.center - b.center).length2() < (a.radius + b.radius) * (a.radius + b.radius);
    if (a.kind == Kind::Sphere) return distanceTo(b, a.center) < a.radius;
    if (b.kind == Kind::Sphere) return distanceTo(a, b.center) < b.radius;
    return boxesOverlap(a, b);
}

// The direction must have unit length, as the sphere branch never divides by it. A ray that starts
// inside a shape or on its surface reports no hit.
std::optional<RayHit> raycast(const WorldShape& s, const btVector3& origin,
                              const btVector3& direction, btScalar maxDistance) {
    if (s.kind == WorldShape::Kind::Sphere) {
        // In double, and through the ray's closest approach: a ray from far away (the
        // pointer's, from z = -1000) would lose the sphere in the rounding otherwise.
        const btVector3 m3 = origin - s.center;
        const double m[3] = {m3.x(), m3.y(), m3.z()};
        const double d[3] = {direction.x(), direction.y(), direction.z()};
        const double b = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
        double h2 = 0, m2 = 0;
        for (int i = 0; i < 3; ++i) {
            const double q = m[i] - d[i] * b;
            h2 += q * q;
            m2 += m[i] * m[i];
        }
        const double r2 = double(s.radius) * s.radius;
        // h2 is the squared distance by which the ray's line misses the centre. From x = -5 along
        // +x at a unit sphere, b = -5 and h2 = 0, so t = 5 - 1 = 4.
        if (m2 <= r2 || b > 0 || h2 > r2) return std::nullopt;
        const double t = -b - std::sqrt(r2 - h2);
        if (t > maxDistance) return std::nullopt;
        return RayHit{btScalar(t), (origin + direction * btScalar(t) - s.center).normalized()};
    }
    // Slabs in the box's frame; the last slab entered gives the face that was hit.
    const btVector3 q = toLocal(s, origin);
    const btVector3 u = toLocalDirection(s, direction);
    // Starting from 0 and maxDistance rejects boxes behind the origin or out of range through the
    // same test as a plain miss.
    btScalar tEnter = 0, tExit = maxDistance;
    int faceAxis = -1;
    btScalar faceSign = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar h = s.halfExtents[i];
        // A ray parallel to the slab stays inside or outside it for good, and dividing by its
        // component would blow up.
        if (std::fabs(u[i]) < 1e-12f) {
            if (q[i] < -h || q[i] > h) return std::nullopt;
            continue;
        }
        btScalar t1 = (-h - q[i]) / u[i], t2 = (h - q[i]) / u[i];
        // The ray enters through the face that looks towards it, so the normal's sign opposes the
        // direction.
        const btScalar sign = u[i] > 0 ? -1.f : 1.f;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            faceAxis = i;
            faceSign = sign;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return std::nullopt;
    }
    if (faceAxis < 0) return std::nullopt;  // the ray starts inside
    btVector3 local(0, 0, 0);
    local[faceAxis] = faceSign;
    return RayHit{tEnter, s.basis * local};
}

}  // namespace engine::shapes
