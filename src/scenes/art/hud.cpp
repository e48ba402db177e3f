/*
 * Paints the match controls and menu pictures pixel by pixel from formulas. Most painters measure
 * a signed distance to an outline, negative inside, build up the colour in layers and let the
 * coverage of that distance set the alpha, which smooths the edge. Each picture is requested from
 * PictureCache under a key, with a builder that fills a Canvas and converts it to a texture.
 * Pictures whose size or colour varies put those inputs in the key, and one panel variant puts off
 * its painting until the texture is needed.
 */
#include "scenes/art/hud.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PictureCache.h"
#include "scenes/art/Canvas.h"
#include "scenes/art/materials.h"
#include "scenes/art/shapes.h"

namespace art {
namespace {

constexpr int kMaxSide = 4096;
constexpr float kPanelPixelsPerUnit = 100.f;
const Rgba kWhite{1, 1, 1, 1};
const Rgba kBlack{0, 0, 0, 1};

}  // namespace

std::shared_ptr<engine::Texture> roundedPanel(int width, int height, float radius,
                                              engine::Color color) {
    // The key is made from the arguments as passed, before the builder clamps them. The builder
    // captures by reference and changes those parameters, so it has to run before this function
    // returns.
    return engine::PictureCache::picture(
        engine::PictureCache::key("roundedPanel", width, height, radius, color), [&] {
            width = std::clamp(width, 2, kMaxSide);
            height = std::clamp(height, 2, kMaxSide);
            // Half a pixel is left free on each side, so the smoothed edge fits within the canvas.
            const Vec2 half(width / 2.f - 0.5f, height / 2.f - 0.5f);
            radius = std::clamp(radius, 0.f, std::min(half.x, half.y));
            const Vec2 centre(width / 2.f, height / 2.f);
            const Rgba base = rgba(color);
            Canvas canvas(width, height);
            canvas.paint([&](Vec2 p) {
                const float d = roundBoxDistance(p, centre, half, radius);
                const float t = p.y / height;
                // Brightness falls from 1.12 at the top row to 0.88 at the bottom.
                Rgba c = scaled(base, 1.12f - 0.24f * t);
                // A light line centred 2.5 pixels inside the outline, covering depths of about 1.7
                // to 3.3 pixels, just within the dark border that takes up the first 1.8.
                const float innerEdge = coverage(std::abs(d + 2.5f) - 0.8f);
                c = mix(c, withAlpha(kWhite, c.a), 0.22f * innerEdge);
                const float border = coverage(std::abs(d + 0.9f) - 0.9f);
                // The border blends toward an alpha of at least 0.7, so even a very translucent
                // panel keeps a visible edge.
                c = mix(c, Rgba{0, 0, 0, std::max(c.a, 0.7f)}, 0.55f * border);
                // Applied last, so that every layer above is cut by the same outline.
                c.a *= coverage(d);
                return c;
            });
            return canvas.toTexture("panel", kPanelPixelsPerUnit);
        });
}

std::shared_ptr<engine::Texture> roundedPanelWhenShown(int width, int height, float radius,
                                                       engine::Color color) {
    // Clamped here as well as in roundedPanel, because the size is announced now and must match
    // the pixels painted later.
    width = std::clamp(width, 2, kMaxSide);
    height = std::clamp(height, 2, kMaxSide);
    // Captures by value, since the painter can run after this call has returned and its parameters
    // are gone.
    auto picture = engine::Texture::later("panel", width, height, [=](engine::Texture& panel) {
        panel.pixels = std::move(roundedPanel(width, height, radius, color)->pixels);
    });
    // The painter fills in only the pixels, so the scale is set here, to the same value
    // roundedPanel uses.
    picture->pixelsPerUnit = kPanelPixelsPerUnit;
    return picture;
}

std::shared_ptr<engine::Texture> powerBarTexture() {
    return engine::PictureCache::picture("powerBarTexture", [&] {
        constexpr int kW = 64, kH = 512;
        const Vec2 centre(kW / 2.f, kH / 2.f);
        Canvas canvas(kW, kH);
        canvas.paint([&](Vec2 p) {
            // The corner radius equals the half width, which makes both shapes pills: the frame 1
            // pixel inside the canvas, the channel 10 pixels inside.
            const float frame =
                roundBoxDistance(p, centre, {kW / 2.f - 1.f, kH / 2.f - 1.f}, kW / 2.f - 1.f);
            const float channel =
                roundBoxDistance(p, centre, {kW / 2.f - 10.f, kH / 2.f - 10.f}, kW / 2.f - 10.f);
            // The lighter colour survives only in the outer 4 pixels, as a rim around the dark
            // frame.
            Rgba c = mix(Rgba{0.2f, 0.22f, 0.26f, 1}, Rgba{0.06f, 0.07f, 0.09f, 1},
                         coverage(frame + 4.f));
            // The channel: the pull's colour, rounded by shading across and lit by a gloss strip.
            const float t = clamp01((p.y - 10.f) / (kH - 20.f));
            const Rgba green{0.2f, 0.85f, 0.3f, 1}, yellow{1.f, 0.86f, 0.16f, 1},
                red{0.92f, 0.14f, 0.1f, 1};
            // Two ramps meet at yellow: t = 0.25 is halfway from green to yellow, t = 0.75 halfway
            // from yellow to red.
            Rgba fill = t < 0.5f ? mix(green, yellow, t * 2.f) : mix(yellow, red, t * 2.f - 1.f);
            const float across = (p.x - centre.x) / (kW / 2.f - 10.f);
            // `across` runs from -1 to 1 over the channel but goes beyond that in the frame, which
            // is computed too; the max keeps the square root from going negative there.
            fill = scaled(fill, 0.7f + 0.35f * std::sqrt(std::max(1.f - across * across, 0.f)));
            fill = mix(fill, kWhite, 0.35f * std::exp(-std::pow((across + 0.4f) / 0.18f, 2.f)));
            // Distance in pixels to the nearest tenth. At t = 0.31 the fmod gives 0.6, so the
            // point is 0.1 of a step away, and with 49.2 pixels to a step that is 4.9 pixels.
            const float tick =
                std::abs(std::fmod(t * 10.f + 0.5f, 1.f) - 0.5f) * (kH - 20.f) / 10.f;
            // The range test drops the ticks at both ends, leaving nine, from 0.1 to 0.9.
            fill = mix(fill, kBlack, 0.35f * coverage(tick - 0.8f) * (t > 0.02f && t < 0.98f));
            c = mix(c, fill, coverage(channel));
            c.a = coverage(frame);
            return c;
        });
        return canvas.toTexture("powerBar", 100.f);
    });
}

std::shared_ptr<engine::Texture> powerKnob() {
    return engine::PictureCache::picture("powerKnob", [&] {
        constexpr int kW = 128, kH = 64;
        const Vec2 centre(kW / 2.f, kH / 2.f);
        Canvas canvas(kW, kH);
        // The shadow goes down first, so the pill covers most of it. Dividing the distance by 4
        // stretches the edge into a blur, and the shadow sits 5 pixels lower than the pill.
        canvas.paint([&](Vec2 p) {
            return Rgba{
                0, 0, 0,
                0.4f * coverage(roundBoxDistance(p, centre + Vec2(0, 3), {58, 24}, 24) / 4.f)};
        });
        canvas.paint([&](Vec2 p) {
            const float d = roundBoxDistance(p, centre - Vec2(0, 2), {58, 24}, 24);
            // The pill spans rows 6 to 54, so v runs from 0 to 1 down its height.
            const float v = (p.y - 6.f) / 48.f;
            Rgba c = mix(Rgba{0.95f, 0.96f, 0.98f, 1}, Rgba{0.5f, 0.53f, 0.58f, 1}, clamp01(v));
            c = mix(c, kWhite, 0.5f * std::exp(-std::pow((v - 0.22f) / 0.08f, 2.f)));
            for (float x : {52.f, 64.f, 76.f}) {
                const float groove = roundBoxDistance(p, {x, centre.y - 2.f}, {2.f, 13.f}, 2.f);
                c = mix(c, Rgba{0.3f, 0.32f, 0.36f, 1}, coverage(groove));
                // A bright line just right of each groove makes it look cut in; the second
                // coverage stops the line from running past the groove's ends.
                c = mix(c, kWhite,
                        0.6f * coverage(std::abs(p.x - x - 3.2f) - 0.7f) * coverage(groove - 1.5f));
            }
            c = mix(Rgba{0.2f, 0.22f, 0.25f, 1}, c, coverage(d + 2.f));
            c.a = coverage(d);
            return c;
        });
        return canvas.toTexture("powerKnob", 100.f);
    });
}

std::shared_ptr<engine::Texture> clockRing() {
    return engine::PictureCache::picture("clockRing", [&] {
        constexpr int kSize = 256;
        const Vec2 centre(kSize / 2.f, kSize / 2.f);
        Canvas canvas(kSize, kSize);
        canvas.paint([&](Vec2 p) {
            const float r = length(p - centre);
            // The band is centred on radius 113 and reaches 13 pixels either way, giving the radii
            // 100 and 126. The grey stays neutral so that a tint supplies all the colour.
            const float d = std::abs(r - 113.f) - 13.f;
            // Brighter along the middle of the band so a tint still shows a rounded ring.
            const float across = (r - 113.f) / 13.f;
            const float v = 0.78f + 0.22f * std::sqrt(std::max(1.f - across * across, 0.f));
            return Rgba{v, v, v, coverage(d)};
        });
        return canvas.toTexture("clockRing", 100.f);
    });
}

std::shared_ptr<engine::Texture> glow() {
    return engine::PictureCache::picture("glow", [&] {
        constexpr int kSize = 128;
        const Vec2 centre(kSize / 2.f, kSize / 2.f);
        Canvas canvas(kSize, kSize);
        canvas.paint([&](Vec2 p) {
            const float r = length(p - centre) / (kSize / 2.f);
            const float fade = 1.f - smoothstep(0.f, 1.f, r);
            // Squaring makes the dot fall off faster: halfway out the fade is 0.5 and the alpha
            // 0.25.
            return Rgba{1, 1, 1, fade * fade};
        });
        // Using the size as pixels per unit makes the dot one unit wide.
        return canvas.toTexture("glow", kSize);
    });
}

std::shared_ptr<engine::Texture> aimStrip() {
    return engine::PictureCache::picture("aimStrip", [&] {
        constexpr int kW = 64, kH = 256;
        constexpr int kRidges = 16;  // a whole number of ridges, so the strip tiles
        Canvas canvas(kW, kH);
        canvas.paint([&](Vec2 p) {
            const float across = (p.x - kW / 2.f) / (kW / 2.f);
            const float round = std::sqrt(std::max(1.f - across * across, 0.f));
            // Each ridge takes 256 / 16 = 16 rows.
            const float phase = p.y / kH * kRidges * 2.f * kPi;
            const float ridge = 0.5f + 0.5f * std::cos(phase);
            // The high powers keep the dark line narrow at the bottom of each groove and, below,
            // the highlight narrow on each crest.
            const float groove = std::pow(1.f - ridge, 6.f);
            float v = (0.28f + 0.5f * ridge) * (0.35f + 0.65f * round);
            v = v * (1.f - 0.7f * groove) + 0.25f * std::pow(ridge, 12.f) * round;
            return Rgba{v * 0.95f, v, v * 1.08f, 1.f};
        });
        return canvas.toTexture("aimStrip", 100.f);
    });
}

std::shared_ptr<engine::Texture> menuBackground(int width, int height) {
    return engine::PictureCache::picture(
        engine::PictureCache::key("menuBackground", width, height), [&] {
            width = std::clamp(width, 2, kMaxSide);
            height = std::clamp(height, 2, kMaxSide);
            const float w = static_cast<float>(width), h = static_cast<float>(height);
            const float railTop = h * 0.66f, railBottom = h * 0.73f;
            // Nine boards across the width, but never narrower than 8 pixels, so small pictures
            // are not all seam.
            const float plank = std::max(w / 9.f, 8.f);
            const Rgba wallWood{0.3f, 0.16f, 0.08f, 1}, railWood{0.45f, 0.23f, 0.1f, 1};
            const Rgba felt{0.07f, 0.4f, 0.22f, 1};
            const Vec2 lamp(w * 0.5f, h * 0.12f);
            Canvas canvas(width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const Vec2 p(x + 0.5f, y + 0.5f);
                    Rgba c;
                    if (p.y < railTop) {
                        // Vertical boards with dark seams and a chair rail two thirds of the way
                        // down.
                        const float inPlank = std::fmod(p.x, plank);
                        // The coordinates are swapped compared with the rail below, which turns
                        // the grain upright. Adding the board's index gives each board its own
                        // variation.
                        c = woodAt(scaled(wallWood, 0.85f), p.y, p.x,
                                   61u + static_cast<std::uint32_t>(p.x / plank));
                        c = scaled(
                            c, 1.f - 0.6f * coverage(std::min(inPlank, plank - inPlank) - 1.2f));
                        // A thin dark line across the boards at 42% of the height.
                        c = scaled(c,
                                   1.f - 0.3f * coverage(std::abs(p.y - h * 0.42f) - h * 0.006f));
                    } else if (p.y < railBottom) {
                        const float t = (p.y - railTop) / (railBottom - railTop);
                        // Brightness peaks at 1.2 a little above the rail's middle and is back to
                        // 0.7 by about three quarters of the way down, so the rail looks rounded.
                        c = scaled(woodAt(railWood, p.x, p.y, 67u),
                                   0.7f + 0.5f * std::sin(kPi * std::min(t * 1.3f, 1.f)));
                    } else {
                        const float t = (p.y - railBottom) / (h - railBottom);
                        c = feltAt(felt, x, y, 1.1f - 0.3f * t, 71u);
                        c = scaled(c, 1.f - 0.45f * (1.f - smoothstep(0.f, 0.12f,
                                                                      t)));  // the rail's shadow
                    }
                    // Warm light pooling under the lamp, falling off to a vignette at the corners.
                    const Vec2 fromLamp((p.x - lamp.x) / w, (p.y - lamp.y) / h * 0.8f);
                    const float wallPool = std::exp(-dot(fromLamp, fromLamp) / 0.09f);
                    const Vec2 onCloth((p.x - w * 0.5f) / (w * 0.34f),
                                       (p.y - h * 0.87f) / (h * 0.13f));
                    // The second pool is centred on the cloth; the row test keeps it off the wall.
                    const float clothPool =
                        p.y > railTop ? std::exp(-dot(onCloth, onCloth) * 0.8f) : 0.f;
                    const Vec2 fromCentre((p.x / w - 0.5f) * 2.f, (p.y / h - 0.5f) * 2.f);
                    const float vignette = 1.f - 0.55f * smoothstep(0.4f, 1.6f, length(fromCentre));
                    // 0.42 is the base light that remains where neither pool reaches; the vignette
                    // then cuts it to about half in the corners.
                    const float light = (0.42f + 0.95f * wallPool + 0.9f * clothPool) * vignette;
                    c = {c.r * light * 1.06f, c.g * light, c.b * light * 0.88f, 1.f};
                    canvas.at(x, y) = c;
                }
            }
            return canvas.toTexture("menuBackground", 100.f);
        });
}

std::shared_ptr<engine::Texture> tubeTexture() {
    return engine::PictureCache::picture("tubeTexture", [&] {
        constexpr int kW = 64, kH = 512;
        Canvas canvas(kW, kH);
        canvas.paint([&](Vec2 p) {
            const float across = (p.x - kW / 2.f) / (kW / 2.f - 2.f);
            // The eighth power keeps the middle almost clear: halfway to the wall it adds about
            // 0.002 to the alpha, at the wall 0.55.
            const float wall = std::pow(std::abs(across), 8.f);
            Rgba c{0.8f, 0.9f, 0.95f, 0.12f + 0.55f * wall};
            // Nothing here depends on p.y, which is what lets the tube tile vertically.
            const float streak = std::exp(-std::pow((across + 0.58f) / 0.08f, 2.f));
            const float faint = std::exp(-std::pow((across - 0.66f) / 0.05f, 2.f));
            c = mix(c, Rgba{1, 1, 1, 0.85f}, 0.8f * streak + 0.35f * faint);
            const float edge = std::abs(across) - 1.f;
            // `edge` is in units of the tube's half width, so multiplying by 30 turns it into
            // pixels. The dark line lies 1.2 pixels inside the edge.
            c = mix(c, Rgba{0.2f, 0.28f, 0.32f, 0.9f},
                    coverage(std::abs(edge + 0.04f) * (kW / 2.f - 2.f) - 0.8f));
            c.a *= coverage(edge * (kW / 2.f - 2.f));
            return c;
        });
        return canvas.toTexture("tube", 100.f);
    });
}

}  // namespace art
