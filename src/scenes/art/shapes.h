#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace art {

/// Signed distances of 2D shapes (negative inside), in the caller's units, and the helpers
/// that turn them into anti-aliased coverage. Every edge of our pictures goes through
/// `coverage`, so shapes get a one-pixel soft rim instead of stair steps.

using engine::Vec2;

inline constexpr float kPi = 3.14159265358979f;

inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 v) { return std::sqrt(dot(v, v)); }
inline float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.f - 2.f * t);
}
inline Vec2 rotated(Vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// How many pixels an edge fades over: a little more than one, so even an edge that falls
/// exactly on a pixel boundary blends instead of stepping.
inline constexpr float kEdgeSoftness = 1.25f;

/// Fraction of a pixel inside a shape whose signed distance at the pixel centre is
/// `distance`, measured in pixels.
inline float coverage(float distance) { return clamp01(0.5f - distance / kEdgeSoftness); }
/// The same for a distance in other units, `pixel` of them making one pixel.
inline float coverage(float distance, float pixel) {
    return clamp01(0.5f - distance / (pixel * kEdgeSoftness));
}

inline float circleDistance(Vec2 p, Vec2 centre, float radius) {
    return length(p - centre) - radius;
}

inline float ringDistance(Vec2 p, Vec2 centre, float radius, float halfThickness) {
    return std::abs(length(p - centre) - radius) - halfThickness;
}

/// A box of half extents `half`, its corners rounded by `radius`.
inline float roundBoxDistance(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    const float qx = std::abs(p.x - centre.x) - half.x + radius;
    const float qy = std::abs(p.y - centre.y) - half.y + radius;
    const float outside = length(Vec2(std::max(qx, 0.f), std::max(qy, 0.f)));
    return outside + std::min(std::max(qx, qy), 0.f) - radius;
}

/// Distance to the segment a-b (unsigned); minus a half width it is a capsule.
inline float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = dot(ba, ba);
    const float h = len2 > 0.f ? clamp01(dot(pa, ba) / len2) : 0.f;
    return length(pa - ba * h);
}

inline float capsuleDistance(Vec2 p, Vec2 a, Vec2 b, float radius) {
    return segmentDistance(p, a, b) - radius;
}

/// A heart of about unit size with its point at `tip` and its lobes above (y grows down,
/// as on the canvas).
float heartDistance(Vec2 p, Vec2 tip, float size);

/// A five-pointed star, one point up; `inner` is the inner radius as a fraction of `radius`.
float starDistance(Vec2 p, Vec2 centre, float radius, float inner);

/// A convex or concave polygon given by its corners in order.
float polygonDistance(Vec2 p, const Vec2* corners, int count);

}  // namespace art
