/*
 * Paints a polyline into a pixel buffer by distance. Each segment raises a shared coverage array,
 * and one final pass turns that array into colour with alpha. Keeping coverage apart from colour
 * is what lets segments overlap at joins without darkening them.
 */
#include "engine/render/sdl/LinePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::sdl {

namespace {

/// The half width that the painted coverage reaches, its soft edge included.
float reach(float width) { return std::max(width * 0.5f, 0.5f) + 0.5f; }

// Projects the point onto the segment and clamps to its ends, which makes the ends round. A
// zero-length segment measures from its single point, giving a dot.
float segmentDistance(float px, float py, SDL_FPoint a, SDL_FPoint b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float len2 = bx * bx + by * by;
    const float t = len2 > 0 ? std::clamp(((px - a.x) * bx + (py - a.y) * by) / len2, 0.f, 1.f) : 0;
    return std::hypot(px - a.x - bx * t, py - a.y - by * t);
}

/// Raises the coverage of the pixels near the segment a-b. Each row is walked only across
/// the part of the segment that comes within `r` of it, so a long slanted line costs its
/// own area, not its bounding box's.
void cover(std::vector<float>& alpha, int width, int height, SDL_FPoint a, SDL_FPoint b, float half,
           float r) {
    const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - r)));
    const int y1 = std::min(height - 1, int(std::ceil(std::max(a.y, b.y) + r)));
    const float dy = b.y - a.y;
    for (int y = y0; y <= y1; ++y) {
        const float yc = y + 0.5f;
        float t0 = 0, t1 = 1;
        if (std::fabs(dy) > 1e-6f) {
            // For a segment from (0, 0) to (100, 100) with r = 1.5, the row centred at 50.5 gives
            // t from 0.49 to 0.52, so columns 47 to 54 are walked instead of about 100. A segment
            // running upwards yields t0 above t1, which the min and max below put right.
            t0 = std::clamp((yc - r - a.y) / dy, 0.f, 1.f);
            t1 = std::clamp((yc + r - a.y) / dy, 0.f, 1.f);
        } else if (std::fabs(yc - a.y) > r) {
            continue;
        }
        const float xa = a.x + (b.x - a.x) * t0, xb = a.x + (b.x - a.x) * t1;
        const int x0 = std::max(0, int(std::floor(std::min(xa, xb) - r)));
        const int x1 = std::min(width - 1, int(std::ceil(std::max(xa, xb) + r)));
        for (int x = x0; x <= x1; ++x) {
            const float d = segmentDistance(x + 0.5f, yc, a, b);
            float& c = alpha[size_t(y) * size_t(width) + size_t(x)];
            // Taking the maximum, not the sum, keeps joins and crossings at the coverage of the
            // nearest segment.
            c = std::max(c, std::clamp(half + 0.5f - d, 0.f, 1.f));
        }
    }
}

}  // namespace

bool LineLook::operator==(const LineLook& o) const {
    // The point counts must match before the loop below may index both lists.
    if (width != o.width || loop != o.loop || clip.x != o.clip.x || clip.y != o.clip.y ||
        points.size() != o.points.size())
        return false;
    if (color.r != o.color.r || color.g != o.color.g || color.b != o.color.b ||
        color.a != o.color.a)
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    return true;
}

SDL_Point lineCorner(const std::vector<SDL_FPoint>& points, float width) {
    float left = points.empty() ? 0 : points.front().x, top = points.empty() ? 0 : points.front().y;
    for (const SDL_FPoint& p : points) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
    }
    // A width of 4 reaches 2.5 pixels, so a leftmost point at 10 puts the corner at 7.
    const float r = reach(width);
    return {std::max(0, int(std::floor(left - r))), std::max(0, int(std::floor(top - r)))};
}

void paintLine(const LineLook& look, Painted& out) {
    // An early return leaves this empty picture, which PaintedCache neither uploads nor copies.
    out.reset(0, 0);
    if (look.points.size() < 2 || look.width <= 0) return;
    const float r = reach(look.width);
    float right = 0, bottom = 0;
    for (const SDL_FPoint& p : look.points) {
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // Points are relative to the picture's corner, so the farthest one sets the size, and the clip
    // bounds it for lines running off the target.
    const int w = std::min(int(std::ceil(right + r)) + 1, look.clip.x);
    const int h = std::min(int(std::ceil(bottom + r)) + 1, look.clip.y);
    if (w <= 0 || h <= 0) return;
    out.reset(w, h);
    const float half = std::max(look.width * 0.5f, 0.5f);
    std::vector<float> alpha(out.pixels.size(), 0.f);
    const size_t n = look.points.size();
    for (size_t i = 0; i + 1 < n; ++i)
        cover(alpha, out.width, out.height, look.points[i], look.points[i + 1], half, r);
    // With two points the closing segment would only retrace the first.
    if (look.loop && n > 2)
        cover(alpha, out.width, out.height, look.points[n - 1], look.points[0], half, r);

    // Lines under a pixel wide are covered as if one pixel wide, so the missing width is taken
    // from the opacity: width 0.5 halves it.
    const float strength = look.color.a * std::min(look.width, 1.f);
    const std::uint32_t rgb =
        std::uint32_t(look.color.r) << 16 | std::uint32_t(look.color.g) << 8 | look.color.b;
    for (size_t i = 0; i < alpha.size(); ++i)
        if (alpha[i] > 0)
            out.pixels[i] = rgb | std::uint32_t(std::lround(alpha[i] * strength)) << 24;
}

}  // namespace engine::sdl
