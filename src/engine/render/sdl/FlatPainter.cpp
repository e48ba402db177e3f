/*
 * Fills a pixel buffer on the CPU with one flat rectangle, picture or plain white. For each shown
 * pixel, paintFlat works out how much of it survives the rounded corners and the fill sweep, then
 * multiplies that coverage into the alpha of the tinted colour. Coordinates are those of the full
 * rectangle, so cropping to the shown window shifts indices without moving the cuts.
 */
#include "engine/render/sdl/FlatPainter.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;

/// How much of the pixel centred at (x, y) lies inside the rectangle of `look`'s size with
/// corners rounded by `radius` (signed distance to the outline, one pixel of soft edge).
float cornerCoverage(float x, float y, float w, float h, float radius) {
    if (radius <= 0) return 1;
    // The outline is treated as an inner box grown by the radius. With a 20 x 20 rectangle and
    // radius 5, pixel centre (0.5, 0.5) gives qx = qy = 4.5, a distance of about 1.36 and coverage
    // 0, while (0.5, 10) gives -0.5 and full coverage, so straight sides stay sharp.
    const float qx = std::fabs(x - w * 0.5f) - w * 0.5f + radius;
    const float qy = std::fabs(y - h * 0.5f) - h * 0.5f + radius;
    const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    const float distance = outside + std::min(std::max(qx, qy), 0.f) - radius;
    return clampf(0.5f - distance, 0, 1);
}

}  // namespace

Window pictureWindow(const FlatLook& look) {
    Window w = look.shown;
    // In a width of 100, a window at 10 that is 30 wide maps to 60: columns 10 to 39 mirror onto
    // 60 to 89.
    if (look.mirrorX) w.x = look.width - w.x - w.width;
    if (look.mirrorY) w.y = look.height - w.y - w.height;
    return w;
}

void paintFlat(const FlatLook& look, const Picture* sized, Painted& out, float alpha) {
    const Window& shown = look.shown;
    out.reset(shown.width, shown.height);
    const float w = float(look.width), h = float(look.height);
    const float radius = std::clamp(look.cornerRadius, 0.f, std::min(w, h) * 0.5f);
    const float fill = clampf(look.fill, 0, 1);
    if (fill <= 0) return;
    // The sweep runs clockwise from 12 o'clock to `end`; the distance to the nearer of its two
    // edge rays gives the cut its soft pixel.
    const float end = fill * 2 * kPi;
    const float endX = std::sin(end), endY = -std::cos(end);
    // A full turn must skip the cut, since both rays would meet at 12 o'clock and leave a
    // half-transparent seam there.
    const bool sweeping = fill < 1;
    auto toRay = [](float dx, float dy, float rx, float ry) {
        const float along = dx * rx + dy * ry;
        // Behind the ray's start the nearest point is the centre itself.
        return along > 0 ? std::fabs(dx * ry - dy * rx) : std::hypot(dx, dy);
    };
    const float tr = look.tint.r, tg = look.tint.g, tb = look.tint.b,
                ta = clampf(look.tint.a * alpha, 0, 1);
    const Window from = pictureWindow(look);
    // A picture of another size is ignored and white painted, because the indices below rely on
    // this exact window.
    const bool pictured = sized && sized->width == from.width && sized->height == from.height;
    for (int j = shown.y; j < shown.y + shown.height; ++j) {
        const float y = j + 0.5f;
        const int sj = (look.mirrorY ? look.height - 1 - j : j) - from.y;
        for (int i = shown.x; i < shown.x + shown.width; ++i) {
            const float x = i + 0.5f;
            float coverage = cornerCoverage(x, y, w, h, radius);
            if (sweeping && coverage > 0) {
                const float dx = x - w * 0.5f, dy = y - h * 0.5f;
                // Swapping the arguments puts zero at the top and, with y down, makes angles grow
                // clockwise.
                float angle = std::atan2(dx, -dy);
                if (angle < 0) angle += 2 * kPi;
                const float edge = std::min(toRay(dx, dy, 0, -1), toRay(dx, dy, endX, endY));
                coverage *= clampf(angle <= end ? 0.5f + edge : 0.5f - edge, 0, 1);
            }
            if (coverage <= 0) continue;
            float r = 255, g = 255, b = 255, a = 255;
            if (pictured) {
                const int si = (look.mirrorX ? look.width - 1 - i : i) - from.x;
                const std::uint32_t p = sized->texels[size_t(sj) * sized->width + si];
                r = float(p & 0xffu);
                g = float(p >> 8 & 0xffu);
                b = float(p >> 16 & 0xffu);
                a = float(p >> 24);
            }
            auto c = [](float v) { return std::uint32_t(std::clamp(v, 0.f, 255.f) + 0.5f); };
            // Red and blue change places here: texels keep red in the low byte, the output keeps
            // blue there.
            out.pixels[size_t(j - shown.y) * shown.width + (i - shown.x)] =
                c(b * tb) | c(g * tg) << 8 | c(r * tr) << 16 | c(a * ta * coverage) << 24;
        }
    }
}

}  // namespace engine::sdl
