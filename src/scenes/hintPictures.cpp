#include "scenes/hintPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/PictureCache.h"
#include "scenes/art/Canvas.h"
#include "scenes/art/shapes.h"

using art::Canvas;
using art::coverage;
using art::Rgba;
using art::Vec2;

namespace {

constexpr int kSize = 256;
const Vec2 kCentre(kSize / 2.f, kSize / 2.f);
const Rgba kWhite{1, 1, 1, 1};
const Rgba kGold{1.f, 0.8f, 0.25f, 1};
const Rgba kShadow{0, 0, 0, 0.35f};

/// Angle of `p` around `c`, in radians, 0 to the right, growing clockwise on the canvas.
float angleAround(Vec2 p, Vec2 c) { return std::atan2(p.y - c.y, p.x - c.x); }

/// An arc of the ring (radius r, half thickness t) between angles a0 and a1.
float arcDistance(Vec2 p, Vec2 c, float r, float t, float a0, float a1) {
    const float ring = art::ringDistance(p, c, r, t);
    const float a = angleAround(p, c);
    const float mid = (a0 + a1) / 2, half = (a1 - a0) / 2;
    float off = std::remainder(a - mid, 2 * art::kPi);
    const float outside = (std::abs(off) - half) * r;
    return std::max(ring, outside);
}

/// A filled triangle pointing along `dir` with its tip at `tip`.
float arrowHeadDistance(Vec2 p, Vec2 tip, Vec2 dir, float length, float width) {
    const Vec2 side(-dir.y, dir.x);
    const Vec2 base = tip - dir * length;
    const Vec2 corners[] = {tip, base + side * width, base - side * width};
    return art::polygonDistance(p, corners, 3);
}

Vec2 onCircle(Vec2 c, float r, float a) { return c + Vec2(std::cos(a), std::sin(a)) * r; }

void paintBall(Canvas& canvas, Vec2 centre, float radius) {
    canvas.paint([&](Vec2 p) {
        Rgba s = kShadow;
        s.a *= coverage(art::circleDistance(p, centre + Vec2(4, 6), radius));
        return s;
    });
    canvas.paint([&](Vec2 p) {
        const float d = art::circleDistance(p, centre, radius);
        const Vec2 h = p - (centre - Vec2(radius * 0.35f, radius * 0.4f));
        const float light = std::exp(-(h.x * h.x + h.y * h.y) / (radius * radius * 0.35f));
        Rgba c = art::mix(Rgba{0.78f, 0.8f, 0.84f, 1}, kWhite, 0.4f + 0.6f * light);
        c.a *= coverage(d);
        return c;
    });
}

/// A gold arrow with a dark rim `rim` pixels wide and a soft shadow below right; `arrow`
/// is its signed distance.
void paintArrow(Canvas& canvas, const std::function<float(Vec2)>& arrow, float rim) {
    canvas.paint([&](Vec2 p) {
        Rgba s = kShadow;
        s.a *= coverage(arrow(p - Vec2(3, 4)));
        return s;
    });
    canvas.paint([&](Vec2 p) {
        const float d = arrow(p);
        Rgba c = art::mix(Rgba{0.55f, 0.35f, 0.02f, 1}, kGold, coverage(d + rim));
        c.a *= coverage(d);
        return c;
    });
}

}  // namespace

std::shared_ptr<engine::Texture> aimHintPicture() {
    return engine::PictureCache::picture("aimHintPicture", [&] {
        Canvas canvas(kSize, kSize);
        const Vec2 ball = kCentre + Vec2(0, 10);
        // The aim line, dashed, up to the right.
        const Vec2 dir = Vec2(0.8f, -0.6f);
        canvas.paint([&](Vec2 p) {
            const Vec2 q = p - ball;
            const float along = art::dot(q, dir);
            const float across = std::abs(q.x * dir.y - q.y * dir.x);
            const bool dash = std::fmod(std::max(along, 0.f), 22.f) < 13.f;
            const float d = along < 40.f || along > 125.f || !dash ? 99.f : across - 3.f;
            return art::withAlpha(kWhite, 0.85f * coverage(d));
        });
        paintBall(canvas, ball, 30.f);
        // The turning arrow: an arc under the ball with a head at each end.
        const float r = 66.f, a0 = 0.35f * art::kPi, a1 = 1.25f * art::kPi;
        auto arrow = [&](Vec2 p) {
            float d = arcDistance(p, ball, r, 6.f, a0, a1);
            const Vec2 t0 = onCircle(ball, r, a0 - 0.12f), t1 = onCircle(ball, r, a1 + 0.12f);
            d = std::min(d, arrowHeadDistance(p, t0, Vec2(std::sin(a0), -std::cos(a0)), 24, 15));
            d = std::min(d, arrowHeadDistance(p, t1, Vec2(-std::sin(a1), std::cos(a1)), 24, 15));
            return d;
        };
        paintArrow(canvas, arrow, 2.5f);
        return canvas.toTexture("aimHint", kSize);
    });
}

std::shared_ptr<engine::Texture> shootHintPicture() {
    return engine::PictureCache::picture("shootHintPicture", [&] {
        Canvas canvas(kSize, kSize);
        // The bar: a dark track with a green-to-red channel, the knob pulled well down.
        const Vec2 track(88, 128), trackHalf(22, 108);
        canvas.paint([&](Vec2 p) {
            const float d = art::roundBoxDistance(p, track, trackHalf, 20);
            Rgba c{0.08f, 0.1f, 0.13f, 0.95f};
            const float channel = art::roundBoxDistance(p, track, trackHalf - Vec2(9, 9), 12);
            const float t = art::clamp01((p.y - 28) / 200);
            const Rgba heat =
                t < 0.5f
                    ? art::mix(Rgba{0.2f, 0.8f, 0.3f, 1}, Rgba{1, 0.85f, 0.2f, 1}, t * 2)
                    : art::mix(Rgba{1, 0.85f, 0.2f, 1}, Rgba{0.95f, 0.25f, 0.2f, 1}, t * 2 - 1);
            c = art::mix(c, heat, coverage(channel));
            c.a *= coverage(d);
            return c;
        });
        const Vec2 knob(88, 178);
        canvas.paint([&](Vec2 p) {
            const float d = art::roundBoxDistance(p, knob, Vec2(34, 14), 12);
            Rgba c = art::mix(Rgba{0.45f, 0.48f, 0.52f, 1}, Rgba{0.92f, 0.94f, 0.96f, 1},
                              art::clamp01((knob.y + 14 - p.y) / 28));
            c.a *= coverage(d);
            return c;
        });
        // The arrow beside it, pointing down.
        auto arrow = [&](Vec2 p) {
            const float shaft = art::roundBoxDistance(p, Vec2(178, 100), Vec2(13, 52), 6);
            const float head = arrowHeadDistance(p, Vec2(178, 206), Vec2(0, 1), 48, 38);
            return std::min(shaft, head);
        };
        paintArrow(canvas, arrow, 3.f);
        return canvas.toTexture("shootHint", kSize);
    });
}
