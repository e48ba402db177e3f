/*
 * Paints three menu pictures by formula: a wide pool hall, a vertical shading strip and a round
 * glow. Each public function gets its picture on the first call from a make function, which asks
 * `PictureCache` for it under its own name, and hands the same texture to later callers. The hall
 * is a stack of paint calls from back to front, so their order decides what covers what. Wall,
 * wood, felt and rail share one light function, which keeps their bright areas lined up under the
 * lamps.
 */
#include "scenes/menuPictures.h"

#include <cmath>

#include "engine/render/PictureCache.h"
#include "scenes/art/Canvas.h"
#include "scenes/art/materials.h"
#include "scenes/art/noise.h"
#include "scenes/art/shapes.h"

using namespace art;

namespace menuPictures {

namespace {

constexpr int kHallW = 1600;
constexpr int kHallH = 720;
/// The hall is painted this many rows at a time (see `Canvas::toTextureInStrips`).
constexpr int kStripRows = 120;

/// Warm light falling from a lamp at `lamp`, strongest straight below it.
float lampLight(Vec2 p, Vec2 lamp, float reach) {
    const Vec2 d = p - lamp;
    // The peak of 1 is at `lamp` itself, and the pool is taller than it is wide: with a reach of
    // 260 it drops to 1/e about 273 pixels to the side but 465 pixels up or down.
    const float fall = std::exp(-(d.x * d.x) / (2.f * reach * reach * 0.55f) -
                                (d.y * d.y) / (2.f * reach * reach * 1.6f));
    return fall;
}

std::shared_ptr<engine::Texture> makeHall() {
    return engine::PictureCache::picture("makeHall", [&] {
        Canvas c(kHallW, kHallH, {0, 0, 0, 1}, kStripRows);
        const float lampsX[] = {kHallW * 0.22f, kHallW * 0.5f, kHallW * 0.78f};
        const float lampY = 118.f;
        const float wainscotTop = kHallH * 0.60f;
        const float tableTop = kHallH * 0.80f;

        // The sum is not limited to 1: at the middle lamp's peak the two neighbours, 448 pixels
        // away, add about 0.07 each. The factors applied to it below set the final brightness.
        auto light = [&](Vec2 p) {
            float sum = 0.f;
            for (float lx : lampsX) sum += lampLight(p, {lx, lampY + 40.f}, 260.f);
            return sum;
        };

        return c.toTextureInStrips("menu hall", 100.f, [&] {
            // The wall: deep green cloth-like paper with a faint damask of noise, lit by the lamps.
            const Rgba wall{0.05f, 0.13f, 0.11f, 1};
            c.paint(
                [&](Vec2 p) {
                    const float grain = fractalNoise(p.x / 140.f, p.y / 140.f, 3, 41u) - 0.5f;
                    // One stripe repeats every 36 pixels and adds at most 0.05 to the brightness.
                    const float stripes = 0.5f + 0.5f * std::sin(p.x / 36.f * 2.f * kPi);
                    Rgba col =
                        scaled(wall, 0.55f + 0.9f * light(p) + 0.12f * grain + 0.05f * stripes);
                    return col;
                },
                0, 0, kHallW, int(wainscotTop));

            // Wood panelling below, with framed panels and a rail along its top.
            const Rgba wood{0.34f, 0.17f, 0.08f, 1};
            c.paint(
                [&](Vec2 p) {
                    Rgba col = woodAt(wood, p.x, p.y, 7u);
                    const float panelW = 200.f;
                    const float u = std::fmod(p.x, panelW);
                    // Distance inward from the nearest side of the frame, negative outside it. The
                    // first 4 pixels form a dark groove and the next 2 a bright edge: halfway up a
                    // panel, u = 20 gives 2 (dark) and u = 23 gives 5 (bright).
                    const float inset = std::min({u - 18.f, panelW - 18.f - u,
                                                  p.y - wainscotTop - 28.f, tableTop - 10.f - p.y});
                    if (inset > 0 && inset < 4.f) col = scaled(col, 0.6f);
                    if (inset >= 4.f && inset < 6.f) col = scaled(col, 1.25f);
                    // The panelling is painted down to the floor because the table, drawn over it
                    // later, leaves the bottom corners uncovered.
                    return scaled(col, 0.45f + 0.7f * light(p));
                },
                0, int(wainscotTop), kHallW, kHallH);
            c.paint(
                [&](Vec2 p) {
                    // Half a sine wave over 16 rows makes the rail look rounded: 0.9 at its edges,
                    // 1.4 in the middle.
                    const float t = (p.y - wainscotTop) / 16.f;
                    Rgba col = scaled(wood, 0.9f + 0.5f * std::sin(t * kPi));
                    return scaled(col, 0.5f + 0.8f * light(p));
                },
                0, int(wainscotTop), kHallW, int(wainscotTop + 16.f));

            // The near end of a pool table: green felt under the middle lamp, a wooden rail and
            // shadow under its lip.
            const float halfTop = kHallW * 0.36f;
            const float halfBottom = kHallW * 0.46f;
            const Rgba felt{0.07f, 0.42f, 0.22f, 1};
            c.paint(
                [&](Vec2 p) {
                    const float t = (p.y - tableTop) / (kHallH - tableTop);
                    // The felt widens toward the viewer, from 576 pixels either side of the centre
                    // at the far edge to 736 at the bottom of the picture.
                    const float half = lerp(halfTop, halfBottom, t);
                    const float dx = std::abs(p.x - kHallW * 0.5f);
                    const float cover = coverage(dx - half);
                    Rgba col = feltAt(felt, int(p.x), int(p.y), 0.55f + 0.8f * light(p), 3u);
                    return withAlpha(col, cover);
                },
                0, int(tableTop), kHallW, kHallH);
            c.paint(
                [&](Vec2 p) {
                    const float dx = std::abs(p.x - kHallW * 0.5f);
                    // Multiplying the two coverages keeps only what is inside both limits, the
                    // side ends and the lower edge. The rail comes after the felt so that it hides
                    // the felt's far edge.
                    const float cover =
                        coverage(dx - (halfTop + 14.f)) * coverage(p.y - (tableTop + 12.f));
                    Rgba col = woodAt({0.42f, 0.2f, 0.09f, 1}, p.x, p.y * 3.f, 9u);
                    return withAlpha(scaled(col, 0.7f + 0.6f * light(p)), cover);
                },
                0, int(tableTop - 6.f), kHallW, int(tableTop + 14.f));

            // Lamps: a soft cone of light under each, then the shade, a green glass dome with a
            // brass rim and the glowing bulb showing under it.
            for (float lx : lampsX) {
                c.paint(
                    [&](Vec2 p) {
                        const float down = p.y - (lampY + 28.f);
                        if (down <= 0.f) return Rgba{};
                        // At the floor, 574 pixels down, the half width is about 416, just inside
                        // the 420 painted on each side. A steeper spread needs a wider paint area,
                        // or the cone is cut off.
                        const float half = 100.f + down * 0.55f;
                        const float across = std::abs(p.x - lx) / half;
                        const float a =
                            0.10f * smoothstep(1.f, 0.55f, across) * std::exp(-down / 420.f);
                        return Rgba{1.f, 0.86f, 0.56f, a};
                    },
                    int(lx - 420), int(lampY + 28), int(lx + 420), kHallH);
                c.paint(
                    [&](Vec2 p) {
                        const float cord = std::abs(p.x - lx) - 1.5f;
                        return withAlpha({0.02f, 0.02f, 0.02f, 1}, coverage(cord));
                    },
                    int(lx - 4), 0, int(lx + 4), int(lampY - 30));
                const Vec2 shade[] = {{lx - 34.f, lampY - 32.f},
                                      {lx + 34.f, lampY - 32.f},
                                      {lx + 104.f, lampY + 28.f},
                                      {lx - 104.f, lampY + 28.f}};
                c.paint(
                    [&](Vec2 p) {
                        // The smaller of the two distances joins both shapes into one outline: the
                        // sloping shade and a circle whose top rises above it as the dome.
                        const float d = std::min(polygonDistance(p, shade, 4),
                                                 circleDistance(p, {lx, lampY - 24.f}, 36.f));
                        const float across = (p.x - lx) / 104.f;
                        // The highlight peaks left of the middle, at across = -0.35, about 36
                        // pixels from the cord.
                        const float sheen =
                            0.55f + 0.6f * std::exp(-(across + 0.35f) * (across + 0.35f) * 9.f);
                        Rgba col = scaled({0.06f, 0.3f, 0.18f, 1}, sheen);
                        if (p.y > lampY + 21.f) col = {0.86f, 0.68f, 0.3f, 1};
                        // The hard cut at `lampY + 28` gives the shade a flat bottom, and the
                        // bulb's glow starts on exactly that row.
                        return withAlpha(col, coverage(d) * (p.y < lampY + 28.f ? 1.f : 0.f));
                    },
                    int(lx - 110), int(lampY - 64), int(lx + 110), int(lampY + 30));
                c.paint(
                    [&](Vec2 p) {
                        // Scaling each axis turns a circle into a flat ellipse; the glow is solid
                        // up to d = 0.2 and gone at 1.2.
                        const Vec2 q{(p.x - lx) / 78.f, (p.y - (lampY + 30.f)) / 9.f};
                        const float d = std::sqrt(q.x * q.x + q.y * q.y);
                        return Rgba{1.f, 0.93f, 0.74f,
                                    clamp01(1.2f - d) * (p.y >= lampY + 28.f ? 1.f : 0.f)};
                    },
                    int(lx - 80), int(lampY + 26), int(lx + 80), int(lampY + 42));
            }

            // Haze: a vignette toward the corners and the floor.
            c.paint([&](Vec2 p) {
                // Painted last so that it darkens every layer. The clear centre lies a little
                // above the middle, at 42% of the height, so the bottom corners get nearly the
                // full 0.75 and the top ones about 0.68.
                const float dx = (p.x / kHallW - 0.5f) * 1.5f;
                const float dy = (p.y / kHallH - 0.42f) * 1.25f;
                const float v = smoothstep(0.35f, 1.05f, std::sqrt(dx * dx + dy * dy));
                return Rgba{0, 0, 0, 0.75f * v};
            });
        });
    });
}

std::shared_ptr<engine::Texture> makeGloss() {
    return engine::PictureCache::picture("makeGloss", [&] {
        constexpr int kW = 16, kH = 128;
        Canvas c(kW, kH);
        c.paint([&](Vec2 p) {
            // Shade depends on height alone, so 16 columns are enough. The value starts at 1.12,
            // is 0.99 a quarter of the way down, and drops by a further 15% in the last tenth as a
            // darker lower lip. Equal channels leave the hue to whatever colour is applied to the
            // picture.
            const float t = p.y / kH;
            float v = lerp(1.f, 0.72f, t);
            if (t < 0.5f) v += 0.12f * (1.f - t / 0.5f);
            if (t > 0.9f) v *= 0.85f;
            return Rgba{v, v, v, 1};
        });
        return c.toTexture("menu gloss");
    });
}

std::shared_ptr<engine::Texture> makeGlow() {
    return engine::PictureCache::picture("makeGlow", [&] {
        constexpr int kSize = 128;
        Canvas c(kSize, kSize);
        c.paint([&](Vec2 p) {
            const float d = length(p - Vec2(kSize / 2.f, kSize / 2.f)) / (kSize / 2.f);
            // Halfway out the alpha is 0.25. The clamp matters in the corners, where d reaches
            // about 1.41: squaring the negative remainder would make them visible again.
            const float a = std::pow(clamp01(1.f - d), 2.f);
            return Rgba{1, 1, 1, a};
        });
        return c.toTexture("menu glow");
    });
}

}  // namespace

std::shared_ptr<engine::Texture> hall() {
    // Built on the first call, not at program start, and then held until the program ends; `gloss`
    // and `glow` work the same way.
    static const auto picture = makeHall();
    return picture;
}

std::shared_ptr<engine::Texture> gloss() {
    static const auto picture = makeGloss();
    return picture;
}

std::shared_ptr<engine::Texture> glow() {
    static const auto picture = makeGlow();
    return picture;
}

}  // namespace menuPictures
