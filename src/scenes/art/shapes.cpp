/*
 * Computes the signed distances of the heart, star and polygon. The star only builds its ten
 * corners and hands them to the polygon routine, whereas the heart is solved at unit size and
 * scaled back.
 */
#include "scenes/art/shapes.h"

namespace art {

float heartDistance(Vec2 p, Vec2 tip, float size) {
    // The classic two-part heart field, mirrored about the vertical axis, in a frame where
    // the point is at the origin and y grows upward.
    Vec2 q((p.x - tip.x) / size, (tip.y - p.y) / size);
    q.x = std::abs(q.x);
    float d;
    if (q.y + q.x > 1.f) {
        d = length(q - Vec2(0.25f, 0.75f)) - std::sqrt(2.f) / 4.f;
    } else {
        const float a = dot(q - Vec2(0.f, 1.f), q - Vec2(0.f, 1.f));
        // Projects q onto the diagonal x = y, so r is the offset from the heart's straight side.
        const float t = 0.5f * std::max(q.x + q.y, 0.f);
        const Vec2 r = q - Vec2(t, t);
        const float b = dot(r, r);
        d = std::sqrt(std::min(a, b)) * (q.x - q.y > 0.f ? 1.f : -1.f);
    }
    return d * size;
}

float starDistance(Vec2 p, Vec2 centre, float radius, float inner) {
    Vec2 corners[10];
    for (int i = 0; i < 10; ++i) {
        const float angle = -kPi / 2.f + i * kPi / 5.f;
        const float r = i % 2 == 0 ? radius : radius * inner;
        corners[i] = centre + Vec2(std::cos(angle), std::sin(angle)) * r;
    }
    return polygonDistance(p, corners, 10);
}

float polygonDistance(Vec2 p, const Vec2* corners, int count) {
    // Squared distances are compared so that one square root at the end is enough.
    float d = dot(p - corners[0], p - corners[0]);
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i, ++i) {
        const Vec2 e = corners[j] - corners[i];
        const Vec2 w = p - corners[i];
        const float h = clamp01(dot(w, e) / dot(e, e));
        const Vec2 b = w - e * h;
        d = std::min(d, dot(b, b));
        // Half-open ranges keep the crossing parity right at a corner shared by two edges, and
        // they skip horizontal edges, so e.y is not zero in the division below.
        const bool crossesUp = corners[i].y <= p.y && p.y < corners[j].y;
        const bool crossesDown = corners[j].y <= p.y && p.y < corners[i].y;
        if (crossesUp || crossesDown) {
            const float xAt = corners[i].x + (p.y - corners[i].y) * e.x / e.y;
            if (p.x < xAt) inside = !inside;
        }
    }
    return inside ? -std::sqrt(d) : std::sqrt(d);
}

}  // namespace art
