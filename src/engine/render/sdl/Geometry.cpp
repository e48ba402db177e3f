#include "engine/render/sdl/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.f * kPi;

SDL_FPoint operator+(SDL_FPoint a, SDL_FPoint b) { return {a.x + b.x, a.y + b.y}; }
SDL_FPoint operator-(SDL_FPoint a, SDL_FPoint b) { return {a.x - b.x, a.y - b.y}; }
SDL_FPoint operator*(SDL_FPoint a, float s) { return {a.x * s, a.y * s}; }
float dot2(SDL_FPoint a, SDL_FPoint b) { return a.x * b.x + a.y * b.y; }
float cross2(SDL_FPoint a, SDL_FPoint b) { return a.x * b.y - a.y * b.x; }
float length2(SDL_FPoint a) { return std::sqrt(dot2(a, a)); }
SDL_FPoint unit(SDL_FPoint a) {
    const float l = length2(a);
    return l > 1e-6f ? a * (1.f / l) : SDL_FPoint{0, 0};
}
SDL_Color transparent(SDL_Color c) { return {c.r, c.g, c.b, 0}; }

std::uint8_t channel(float v) { return std::uint8_t(std::lround(clampf(v, 0.f, 1.f) * 255.f)); }

}  // namespace

SDL_Color toSdl(const Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Lines -----------------------------------------------------------------------------------

namespace {

struct LineWidths {
    float core;     ///< half width drawn solid
    float feather;  ///< half width where the soft edge ends
};

/// The outer side of the bend at `p` from direction `d1` to `d2`, as an arc of the line's
/// width, so a turning line keeps its full width round the corner.
void addJoin(Triangles& out, SDL_FPoint p, SDL_FPoint d1, SDL_FPoint d2, LineWidths w,
             SDL_Color color) {
    const float turn = cross2(d1, d2);
    if (std::fabs(turn) < 1e-4f && dot2(d1, d2) > 0) return;
    const float side = turn > 0 ? -1.f : 1.f;
    const SDL_FPoint n1 = SDL_FPoint{-d1.y, d1.x} * side;
    const SDL_FPoint n2 = SDL_FPoint{-d2.y, d2.x} * side;
    float a1 = std::atan2(n1.y, n1.x);
    float a2 = std::atan2(n2.y, n2.x);
    // Sweep the short way from n1 to n2.
    float sweep = a2 - a1;
    while (sweep > kPi) sweep -= kTwoPi;
    while (sweep < -kPi) sweep += kTwoPi;
    const int steps = std::max(1, int(std::ceil(std::fabs(sweep) / 0.35f)));
    const SDL_Color clear = transparent(color);
    for (int k = 0; k < steps; ++k) {
        const float b1 = a1 + sweep * k / steps, b2 = a1 + sweep * (k + 1) / steps;
        const SDL_FPoint r1{std::cos(b1), std::sin(b1)}, r2{std::cos(b2), std::sin(b2)};
        out.add(vertex(p, color), vertex(p + r1 * w.core, color), vertex(p + r2 * w.core, color));
        out.quad(vertex(p + r1 * w.core, color), vertex(p + r1 * w.feather, clear),
                 vertex(p + r2 * w.feather, clear), vertex(p + r2 * w.core, color));
    }
}

/// Software rasterizers walk a triangle's bounding box, which for a long slanted segment is
/// mostly empty: segments go in pieces this many pixels long.
constexpr float kLongestPiece = 24.f;

void addSegment(Triangles& out, SDL_FPoint from, SDL_FPoint to, SDL_FPoint dir, LineWidths w,
                SDL_Color color) {
    const SDL_FPoint n{-dir.y, dir.x};
    const SDL_Color clear = transparent(color);
    const SDL_FPoint ac = n * w.core, af = n * w.feather;
    const int pieces = std::max(1, int(std::ceil(length2(to - from) / kLongestPiece)));
    for (int k = 0; k < pieces; ++k) {
        const SDL_FPoint a = from + (to - from) * (float(k) / pieces);
        const SDL_FPoint b = from + (to - from) * (float(k + 1) / pieces);
        out.quad(vertex(a - ac, color), vertex(b - ac, color), vertex(b + ac, color),
                 vertex(a + ac, color));
        out.quad(vertex(a + ac, color), vertex(b + ac, color), vertex(b + af, clear),
                 vertex(a + af, clear));
        out.quad(vertex(a - af, clear), vertex(b - af, clear), vertex(b - ac, color),
                 vertex(a - ac, color));
    }
}

}  // namespace

void addPolyline(Triangles& out, const std::vector<SDL_FPoint>& input, float width, SDL_Color color,
                 bool loop) {
    std::vector<SDL_FPoint> points;
    for (const SDL_FPoint& p : input)
        if (points.empty() || length2(p - points.back()) > 1e-3f) points.push_back(p);
    // A ring whose last point repeats its first is a loop too: it needs the closing join.
    if (points.size() > 2 && length2(points.front() - points.back()) < 0.5f) {
        points.pop_back();
        loop = true;
    }
    if (points.size() < 2 || width <= 0.f) return;
    const float half = width * 0.5f;
    // A line thinner than a pixel is drawn one pixel wide and fainter instead.
    if (half < 0.5f) color.a = std::uint8_t(color.a * width);
    const LineWidths w{std::max(half - 0.5f, 0.f), std::max(half, 0.5f) + 0.5f};
    const size_t n = points.size();
    const size_t segments = loop ? n : n - 1;
    auto dirOf = [&](size_t i) { return unit(points[(i + 1) % n] - points[i]); };
    for (size_t i = 0; i < segments; ++i)
        addSegment(out, points[i], points[(i + 1) % n], dirOf(i), w, color);
    for (size_t i = loop ? 0 : 1; i < (loop ? n : n - 1); ++i) {
        const size_t before = (i + segments - 1) % segments;
        addJoin(out, points[i], dirOf(before), dirOf(i), w, color);
    }
}

// Tiled pictures ---------------------------------------------------------------------------

namespace {

/// Splits [start, start + span] at whole numbers: returns the fractions of the span where the
/// pieces begin and end, at most `maxPieces` pieces.
std::vector<float> wholeNumberCuts(float start, float span, int maxPieces) {
    std::vector<float> cuts{0.f};
    if (std::fabs(span) > 1e-6f) {
        const float end = start + span;
        const float lo = std::min(start, end), hi = std::max(start, end);
        for (float k = std::floor(lo) + 1; k < hi && int(cuts.size()) < maxPieces; k += 1)
            cuts.push_back((k - start) / span);
        std::sort(cuts.begin(), cuts.end());
    }
    cuts.push_back(1.f);
    return cuts;
}

/// The picture coordinate of `value` inside the repeat that holds `middle`.
float inRepeat(float value, float middle) { return clampf(value - std::floor(middle), 0, 1); }

}  // namespace

void addTiledQuad(Triangles& out, SDL_FPoint origin, SDL_FPoint du, SDL_FPoint dv, float u0,
                  float su, float v0, float sv, SDL_Color color, int maxTiles) {
    su = std::clamp(su, -float(maxTiles), float(maxTiles));
    sv = std::clamp(sv, -float(maxTiles), float(maxTiles));
    const std::vector<float> us = wholeNumberCuts(u0, su, maxTiles + 1);
    const std::vector<float> vs = wholeNumberCuts(v0, sv, maxTiles + 1);
    auto at = [&](float s, float t) { return origin + du * s + dv * t; };
    for (size_t i = 0; i + 1 < us.size(); ++i) {
        const float s0 = us[i], s1 = us[i + 1];
        const float uMid = u0 + su * (s0 + s1) * 0.5f;
        const float ua = inRepeat(u0 + su * s0, uMid), ub = inRepeat(u0 + su * s1, uMid);
        for (size_t j = 0; j + 1 < vs.size(); ++j) {
            const float t0 = vs[j], t1 = vs[j + 1];
            const float vMid = v0 + sv * (t0 + t1) * 0.5f;
            // Pictures keep their top row first, so the texture's y runs against v.
            const float ya = 1.f - inRepeat(v0 + sv * t0, vMid);
            const float yb = 1.f - inRepeat(v0 + sv * t1, vMid);
            out.quad(vertex(at(s0, t0), color, {ua, ya}), vertex(at(s1, t0), color, {ub, ya}),
                     vertex(at(s1, t1), color, {ub, yb}), vertex(at(s0, t1), color, {ua, yb}));
        }
    }
}

}  // namespace engine::sdl
