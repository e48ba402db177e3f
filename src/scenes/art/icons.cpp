/*
 * Draws the square interface icons from signed distances, negative inside a shape. A painter picks
 * a colour for each pixel, and a shared helper turns the distance into a smooth edge with a dark
 * outline. Icons made of several parts paint them back to front on one Canvas, so the order of the
 * paint calls decides what hides what. Each icon is requested from PictureCache under its own name
 * and is one unit wide, as its pixels per unit equal its size.
 */
#include "scenes/art/icons.h"

#include <cmath>

#include "engine/render/PictureCache.h"
#include "scenes/art/Canvas.h"
#include "scenes/art/shapes.h"

namespace art {
namespace {

constexpr int kSize = 128;
constexpr float kOutline = 3.f;
const Vec2 kCentre(kSize / 2.f, kSize / 2.f);

const Rgba kWhite{1, 1, 1, 1};
const Rgba kGoldLight{1.f, 0.86f, 0.36f, 1};
const Rgba kGoldDark{0.78f, 0.5f, 0.08f, 1};
const Rgba kGoldEdge{0.5f, 0.3f, 0.04f, 1};

/// Fill with a dark outline of `kOutline` pixels around it, both anti-aliased.
Rgba outlined(float d, const Rgba& fill, const Rgba& outline) {
    // The outline is taken from inside the shape: fill shows deeper than 3 pixels, outline between
    // there and the edge. A disc of radius 60 thus has a fill of radius 57 and grows no larger.
    Rgba c = mix(outline, fill, coverage(d + kOutline));
    c.a *= coverage(d);
    return c;
}

/// Vertical gradient from `top` to `bottom` between rows y0 and y1.
Rgba vertical(float y, float y0, float y1, const Rgba& top, const Rgba& bottom) {
    // y0 and y1 must differ. Rows beyond them hold the nearer end colour.
    return mix(top, bottom, clamp01((y - y0) / (y1 - y0)));
}

// The heart: tip at the bottom centre, filling most of the picture.
constexpr float kHeartSize = 96.f;
// The tip is 1.104 * 96 / 2 = 53 pixels below the middle, at y = 117.
const Vec2 kHeartTip(kSize / 2.f, kSize / 2.f + 1.104f * kHeartSize / 2.f);

// `d` is passed in rather than measured here, so a caller can cut the shape and have the edge
// shading and outline follow the cut. `dull` runs from 0 to 1; at 0.5 the gloss is halved and the
// red moves 22.5% toward grey.
Rgba heartColour(Vec2 p, float d, float dull) {
    const Rgba top{0.98f, 0.24f, 0.3f, 1}, bottom{0.72f, 0.04f, 0.1f, 1};
    Rgba c = vertical(p.y, 12.f, 118.f, top, bottom);
    c = scaled(c, 1.f - 0.35f * smoothstep(-14.f, 0.f, d));  // rounder toward the edge
    // Gloss: a soft white streak on the left lobe.
    const Vec2 g = p - Vec2(42.f, 40.f);
    // Dividing by 120 across and 50 down makes the streak wider than it is tall.
    const float gloss = std::exp(-(g.x * g.x / 120.f + g.y * g.y / 50.f));
    c = mix(c, kWhite, 0.8f * gloss * (1.f - dull));
    c = mix(c, Rgba{0.5f, 0.35f, 0.38f, 1}, dull * 0.45f);
    return outlined(d, c, Rgba{0.42f, 0.02f, 0.06f, 1});
}

/// Horizontal distance to the crack (negative on its left), a zigzag down the heart.
float crackSide(Vec2 p) {
    // Listed from top to bottom, as the search takes the first segment whose lower end is at or
    // below p.
    const Vec2 points[] = {{64, 20}, {56, 42}, {70, 60}, {58, 80}, {68, 98}, {64, 122}};
    for (int i = 1; i < 6; ++i) {
        // The last segment also takes every row below it, and the clamp keeps x at the end point
        // there. For p = (70, 51) the second segment applies with t = 0.5, the crack is at x = 63
        // and the result is 7.
        if (p.y <= points[i].y || i == 5) {
            const float t = clamp01((p.y - points[i - 1].y) / (points[i].y - points[i - 1].y));
            return p.x - lerp(points[i - 1].x, points[i].x, t);
        }
    }
    return p.x - 64.f;
}

}  // namespace

std::shared_ptr<engine::Texture> pauseIcon() {
    return engine::PictureCache::picture("pauseIcon", [&] {
        Canvas canvas(kSize, kSize);
        canvas.paint([&](Vec2 p) {
            const float d = circleDistance(p, kCentre, 60.f);
            Rgba c = vertical(p.y, 4.f, 124.f, Rgba{0.25f, 0.32f, 0.4f, 1},
                              Rgba{0.08f, 0.11f, 0.16f, 1});
            c = mix(c, Rgba{0.75f, 0.85f, 0.95f, 1},
                    0.6f * coverage(ringDistance(p, kCentre, 56.f, 1.5f)));
            return outlined(d, c, Rgba{0.03f, 0.04f, 0.06f, 1});
        });
        // Bars with a soft shadow under them.
        auto bars = [](Vec2 p) {
            return std::min(roundBoxDistance(p, {50, 64}, {8, 26}, 4),
                            roundBoxDistance(p, {78, 64}, {8, 26}, 4));
        };
        canvas.paint([&](Vec2 p) {
            return Rgba{0, 0, 0, 0.45f * coverage(bars(p - Vec2(0, 3)) / 3.f)};
        });
        canvas.paint([&](Vec2 p) {
            return withAlpha(vertical(p.y, 38, 90, kWhite, Rgba{0.82f, 0.86f, 0.9f, 1}),
                             coverage(bars(p)));
        });
        return canvas.toTexture("pauseIcon", kSize);
    });
}

std::shared_ptr<engine::Texture> heartIcon() {
    return engine::PictureCache::picture("heartIcon", [&] {
        Canvas canvas(kSize, kSize);
        canvas.paint(
            [&](Vec2 p) { return heartColour(p, heartDistance(p, kHeartTip, kHeartSize), 0.f); });
        return canvas.toTexture("heartIcon", kSize);
    });
}

std::shared_ptr<engine::Texture> heartBrokenIcon() {
    return engine::PictureCache::picture("heartBrokenIcon", [&] {
        Canvas canvas(kSize, kSize);
        constexpr float kLean = 0.12f;
        constexpr float kShift = 4.f;
        constexpr float kGrow = 1.16f;  // drawn smaller, so the leaning halves stay inside
        // Each half is the whole heart seen through a turned frame, cut at the crack.
        for (int side : {-1, 1}) {
            canvas.paint([&](Vec2 p) {
                const Vec2 pivot = kHeartTip + Vec2(0, -8.f);
                // Works backward from the picture to the upright heart: undo the sideways shift,
                // turn about a pivot 8 pixels above the tip, then scale. Multiplying the offset by
                // 1.16 shrinks the drawn half to about 86%.
                const Vec2 q =
                    pivot + rotated(p - pivot - Vec2(side * kShift, 0), -side * kLean) * kGrow;
                // Negative on the half being kept: left of the crack for side -1, right of it for
                // side 1. The max below then intersects that half with the heart, so the outline
                // runs along the crack too.
                const float cut = -side * crackSide(q);
                const float d = std::max(heartDistance(q, kHeartTip, kHeartSize), cut);
                // Coloured at q, not p, so the gradient and gloss lean with the half.
                return heartColour(q, d, 0.5f);
            });
        }
        return canvas.toTexture("heartBrokenIcon", kSize);
    });
}

std::shared_ptr<engine::Texture> coinIcon() {
    return engine::PictureCache::picture("coinIcon", [&] {
        Canvas canvas(kSize, kSize);
        canvas.paint([&](Vec2 p) {
            const float d = circleDistance(p, kCentre, 60.f);
            const Vec2 q = (p - kCentre) * (1.f / 60.f);
            // Close to 1 at the top left of the rim and close to 0 at the bottom right.
            const float diagonal = clamp01(0.5f - 0.5f * (q.x + q.y) * 0.7f);
            // The rim is lit on the top left, the face slopes the other way, so it looks raised.
            const float onFace = coverage(circleDistance(p, kCentre, 47.f));
            const float face = 1.f - diagonal;
            Rgba c = mix(kGoldDark, kGoldLight, lerp(diagonal, 0.35f + 0.5f * face, onFace));
            c = mix(c, kGoldEdge, 0.7f * coverage(ringDistance(p, kCentre, 47.5f, 1.2f)));
            const float star = starDistance(p, kCentre, 30.f, 0.46f);
            // Sampling at p + 1.5 shows the star shifted up and left, and p - 1.5 down and right.
            // With the star itself masked out, only a bright sliver and a dark sliver remain, like
            // bevelled edges.
            const float starLit = starDistance(p + Vec2(1.5f, 1.5f), kCentre, 30.f, 0.46f);
            const float starShade = starDistance(p - Vec2(1.5f, 1.5f), kCentre, 30.f, 0.46f);
            c = mix(c, Rgba{1.f, 0.95f, 0.7f, 1}, coverage(starLit) * (1.f - coverage(star)));
            c = mix(c, kGoldEdge, coverage(starShade) * (1.f - coverage(star)) * 0.8f);
            c = mix(c, mix(kGoldLight, kGoldDark, clamp01((p.y - 34.f) / 60.f)), coverage(star));
            // A slanting band from the left of the face toward its bottom, kept off the rim by
            // onFace.
            const float shine = std::exp(-std::pow((q.x - q.y + 0.6f) / 0.18f, 2.f)) * onFace;
            c = mix(c, kWhite, 0.35f * shine);
            return outlined(d, c, kGoldEdge);
        });
        return canvas.toTexture("coinIcon", kSize);
    });
}

std::shared_ptr<engine::Texture> handIcon() {
    return engine::PictureCache::picture("handIcon", [&] {
        Canvas canvas(kSize, kSize);
        const Rgba glove{0.98f, 0.98f, 0.97f, 1};
        const Rgba glovesShade{0.8f, 0.82f, 0.86f, 1};
        const Rgba ink{0.12f, 0.13f, 0.16f, 1};
        // Each part brings its own ink outline and covers what was painted before, which draws the
        // lines between the fingers.
        auto part = [&](auto distance, const Rgba& fill) {
            canvas.paint([&](Vec2 p) {
                const float d = distance(p);
                // Past the smoothed edge there is nothing to draw, so the colour work is skipped.
                if (d > 2.f) return Rgba{};
                const Rgba c = mix(fill, glovesShade, smoothstep(-12.f, 0.f, d) * 0.6f);
                return outlined(d, c, ink);
            });
        };
        // Back to front: cuff, fist, the three curled fingers, the thumb across them, and the
        // pointing finger.
        part(
            [](Vec2 p) {
                return roundBoxDistance(p, {62, 116}, {22, 8}, 4);
            },
            Rgba{0.35f, 0.6f, 0.9f, 1});
        part([](Vec2 p) { return roundBoxDistance(p, {62, 86}, {28, 24}, 16); }, glove);
        part([](Vec2 p) { return capsuleDistance(p, {68, 62}, {84, 62}, 10.f); }, glove);
        part([](Vec2 p) { return capsuleDistance(p, {70, 78}, {88, 78}, 10.f); }, glove);
        part([](Vec2 p) { return capsuleDistance(p, {70, 94}, {84, 94}, 9.f); }, glove);
        part([](Vec2 p) { return capsuleDistance(p, {36, 76}, {68, 84}, 9.5f); }, glove);
        part([](Vec2 p) { return capsuleDistance(p, {52, 14}, {52, 70}, 11.5f); }, glove);
        // The nail line on the pointing finger.
        canvas.paint([&](Vec2 p) {
            // The max with p.y - 20 keeps only the upper half of the ring, leaving an arc.
            const float d = std::max(ringDistance(p, {52, 20}, 6.f, 1.2f), p.y - 20.f);
            return withAlpha(ink, 0.7f * coverage(d));
        });
        return canvas.toTexture("handIcon", kSize);
    });
}

std::shared_ptr<engine::Texture> lockIcon() {
    return engine::PictureCache::picture("lockIcon", [&] {
        Canvas canvas(kSize, kSize);
        const Rgba ink{0.18f, 0.14f, 0.1f, 1};
        canvas.paint([&](Vec2 p) {
            const Vec2 c(64, 50);
            // Above y = 50 this is a half circle of radius 25; below, two straight legs at x = 64
            // - 25 and 64 + 25, so the pieces meet without a step.
            const float arc = p.y < c.y ? std::abs(length(p - c) - 25.f)
                                        : std::min(std::abs(p.x - 39.f), std::abs(p.x - 89.f));
            // The bar is 14 pixels thick. Its legs end at y = 80, behind the body, which starts at
            // y = 60 and is painted afterwards.
            const float d = std::max(arc - 7.f, p.y - 80.f);
            const float steel = 0.55f + 0.45f * clamp01(std::cos((p.x - 52.f) / 9.f));
            return outlined(d, scaled(Rgba{0.78f, 0.8f, 0.85f, 1}, steel),
                            Rgba{0.25f, 0.27f, 0.3f, 1});
        });
        canvas.paint([&](Vec2 p) {
            const float d = roundBoxDistance(p, {64, 90}, {40, 30}, 9);
            Rgba c = vertical(p.y, 60, 120, kGoldLight, kGoldDark);
            c = mix(c, Rgba{1.f, 0.97f, 0.8f, 1}, 0.7f * coverage(std::abs(p.y - 67.f) - 2.f));
            const Vec2 keyhole[] = {{60, 90}, {68, 90}, {71, 107}, {57, 107}};
            // The min joins a round hole and the slot widening below it into one keyhole.
            const float hole =
                std::min(circleDistance(p, {64, 86}, 8.f), polygonDistance(p, keyhole, 4));
            c = mix(c, Rgba{0.16f, 0.1f, 0.03f, 1}, coverage(hole));
            return outlined(d, c, ink);
        });
        return canvas.toTexture("lockIcon", kSize);
    });
}

std::shared_ptr<engine::Texture> starIcon() {
    return engine::PictureCache::picture("starIcon", [&] {
        Canvas canvas(kSize, kSize);
        // Moved down 4 pixels, because a five-pointed star reaches further above its centre than
        // below.
        const Vec2 c = kCentre + Vec2(0, 4);
        canvas.paint([&](Vec2 p) {
            const float d = starDistance(p, c, 60.f, 0.48f);
            // Ten facets around the middle, alternately lit and shaded, like a cut star.
            const Vec2 q = p - c;
            // Counts 36 degree sectors from straight up. The raw value runs from -2.5 to 7.5;
            // adding 10 keeps it positive for the remainder test without changing odd and even.
            // Straight right gives 2.5 + 10, so sector 12, which is lit.
            const float sector =
                std::floor((std::atan2(q.y, q.x) + kPi / 2.f) / (kPi / 5.f) + 10.f);
            const bool lit = static_cast<int>(sector) % 2 == 0;
            const Rgba facet = lit ? kGoldLight : mix(kGoldLight, kGoldDark, 0.55f);
            const Rgba shaded = mix(facet, kGoldDark, clamp01((p.y - 20.f) / 140.f));
            return outlined(d, shaded, kGoldEdge);
        });
        return canvas.toTexture("starIcon", kSize);
    });
}

}  // namespace art
