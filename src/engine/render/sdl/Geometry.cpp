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

// Ball ------------------------------------------------------------------------------------

namespace {

/// Towards the light, in view space (x right, y up, -z towards the viewer): top left, in front.
const Vec3 kLight = Vec3(-0.45f, 0.55f, -0.7f).normalized();

struct SphereVertex {
    SDL_FPoint position;
    SDL_Color color;
    float u, v;  ///< in the single picture, 0 to 1
};

SphereVertex sphereVertex(const SphereLook& look, const Quat& toLocal, float rho, float pixelRho,
                          float angle, std::uint8_t alpha) {
    const float c = std::cos(angle), s = std::sin(angle);
    const Vec3 normal(rho * c, rho * s, -std::sqrt(std::max(0.f, 1.f - rho * rho)));
    const Vec3 d = toLocal * normal;
    SphereVertex out;
    out.position = {look.centre.x + pixelRho * c, look.centre.y - pixelRho * s};
    out.u = (std::atan2(d.z, d.x) + kPi) / kTwoPi;
    out.v = (kPi / 2.f - std::asin(clampf(d.y, -1.f, 1.f))) / kPi;
    const float lit = 0.32f + 0.78f * std::max(0.f, dot(normal, kLight));
    const float light = std::min(1.f, 1.f - look.shading + look.shading * lit);
    out.color = toSdl({look.tint.r * light, look.tint.g * light, look.tint.b * light, 1});
    out.color.a = std::uint8_t(alpha * clampf(look.tint.a, 0, 1));
    return out;
}

/// One triangle of the ball with its picture columns brought within half a turn of each
/// other; the doubled picture then covers every column from 0 to 2 without wrapping.
void addSphereTriangle(Triangles& out, const SphereVertex& a, const SphereVertex& b,
                       const SphereVertex& c) {
    float u[3] = {a.u, b.u, c.u};
    for (int i = 1; i < 3; ++i) {
        if (u[i] - u[0] > 0.5f) u[i] -= 1.f;
        if (u[i] - u[0] < -0.5f) u[i] += 1.f;
    }
    const float lowest = std::min({u[0], u[1], u[2]});
    const float shift = lowest < 0 ? 1.f : 0.f;
    const SphereVertex* v[3] = {&a, &b, &c};
    SDL_Vertex t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = vertex(v[i]->position, v[i]->color, {(u[i] + shift) * 0.5f, v[i]->v});
    out.add(t[0], t[1], t[2]);
}

}  // namespace

void addSphere(Triangles& out, const SphereLook& look) {
    if (look.radius <= 0.f) return;
    const int segments = std::clamp(int(look.radius * 0.8f), 24, 64);
    const int rings = segments / 2;
    const Quat toLocal = look.rotation.inverse();
    // Rings are even in angle from the view direction, so they crowd toward the rim where
    // the picture is squeezed most. The last ring ends half a pixel inside the silhouette
    // and a transparent ring half a pixel outside it smooths the edge.
    const float solid = std::max(0.f, look.radius - 0.5f);
    std::vector<SphereVertex> grid;
    grid.reserve(size_t(rings + 2) * segments);
    for (int i = 1; i <= rings + 1; ++i) {
        const bool rim = i == rings + 1;
        const float rho = rim ? 1.f : std::sin(float(i) / rings * kPi / 2.f) * solid / look.radius;
        const float pixels = rim ? look.radius + 0.5f : rho * look.radius;
        for (int j = 0; j < segments; ++j)
            grid.push_back(
                sphereVertex(look, toLocal, rho, pixels, kTwoPi * j / segments, rim ? 0 : 255));
    }
    auto at = [&](int ring, int seg) -> const SphereVertex& {
        return grid[size_t(ring - 1) * segments + seg % segments];
    };
    const SphereVertex centre = sphereVertex(look, toLocal, 0, 0, 0, 255);
    for (int j = 0; j < segments; ++j) addSphereTriangle(out, centre, at(1, j), at(1, j + 1));
    for (int i = 1; i <= rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            addSphereTriangle(out, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            addSphereTriangle(out, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
}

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

void addSegment(Triangles& out, SDL_FPoint a, SDL_FPoint b, SDL_FPoint dir, LineWidths w,
                SDL_Color color) {
    const SDL_FPoint n{-dir.y, dir.x};
    const SDL_Color clear = transparent(color);
    const SDL_FPoint ac = n * w.core, af = n * w.feather;
    out.quad(vertex(a - ac, color), vertex(b - ac, color), vertex(b + ac, color),
             vertex(a + ac, color));
    out.quad(vertex(a + ac, color), vertex(b + ac, color), vertex(b + af, clear),
             vertex(a + af, clear));
    out.quad(vertex(a - af, clear), vertex(b - af, clear), vertex(b - ac, color),
             vertex(a - ac, color));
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

// Interface shapes -------------------------------------------------------------------------

std::vector<SDL_FPoint> roundedRectOutline(const SDL_FRect& r, float radius) {
    radius = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
    const int steps = radius < 0.5f ? 0 : std::clamp(int(std::ceil(radius / 2.f)), 3, 16);
    std::vector<SDL_FPoint> out;
    out.push_back({r.x + r.w * 0.5f, r.y});
    // Screen angles grow clockwise (y points down): -90 degrees is up, 0 is right.
    const SDL_FPoint centres[4] = {{r.x + r.w - radius, r.y + radius},
                                   {r.x + r.w - radius, r.y + r.h - radius},
                                   {r.x + radius, r.y + r.h - radius},
                                   {r.x + radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        const float start = -kPi / 2.f + corner * kPi / 2.f;
        for (int k = 0; k <= steps; ++k) {
            const float a = start + (steps ? kPi / 2.f * k / steps : 0.f);
            out.push_back(centres[corner] + SDL_FPoint{std::cos(a), std::sin(a)} * radius);
        }
    }
    out.push_back(out.front());
    return out;
}

namespace {

/// Clockwise angle from 12 o'clock of `p` around `c`, 0 to 2 pi.
float sweepAngle(SDL_FPoint p, SDL_FPoint c) {
    const float a = std::atan2(p.x - c.x, -(p.y - c.y));
    return a < 0 ? a + kTwoPi : a;
}

/// Where the ray from `c` at sweep angle `angle` meets the segment a-b.
SDL_FPoint rayHit(SDL_FPoint c, float angle, SDL_FPoint a, SDL_FPoint b) {
    const SDL_FPoint dir{std::sin(angle), -std::cos(angle)};
    const SDL_FPoint ab = b - a;
    const float denom = cross2(dir, ab);
    if (std::fabs(denom) < 1e-6f) return a;
    const float t = clampf(cross2(dir, c - a) / denom, 0.f, 1.f);
    return a + ab * t;
}

}  // namespace

void addFan(Triangles& out, const std::vector<SDL_FPoint>& outline, const SDL_FRect& r,
            SDL_Color color, float fill) {
    fill = clampf(fill, 0.f, 1.f);
    if (outline.size() < 3 || fill <= 0.f || r.w <= 0 || r.h <= 0) return;
    const SDL_FPoint c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    auto uv = [&](SDL_FPoint p) {
        return SDL_FPoint{clampf((p.x - r.x) / r.w, 0, 1), clampf((p.y - r.y) / r.h, 0, 1)};
    };
    auto outward = [&](SDL_FPoint a, SDL_FPoint b) {
        SDL_FPoint n = unit(SDL_FPoint{-(b - a).y, (b - a).x});
        return dot2(n, (a + b) * 0.5f - c) < 0 ? n * -1.f : n;
    };
    const size_t n = outline.size();
    // The outline turns clockwise, so each step adds a small positive angle.
    std::vector<float> angle(n);
    angle[0] = 0;
    for (size_t i = 1; i < n; ++i) {
        float step = sweepAngle(outline[i], c) - sweepAngle(outline[i - 1], c);
        if (step > kPi) step -= kTwoPi;
        if (step < -kPi) step += kTwoPi;
        angle[i] = i == n - 1 ? kTwoPi : angle[i - 1] + step;
    }
    // Rim offsets at the outline's points: the mitred mean of the two edges' normals, so the
    // soft rim is one pixel wide on both sides of a corner.
    std::vector<SDL_FPoint> rim(n);
    for (size_t i = 0; i < n; ++i) {
        const SDL_FPoint prev = outline[(i + n - 2) % (n - 1)];
        const SDL_FPoint next = outline[(i + 1) % (n - 1)];
        const SDL_FPoint here = outline[i % (n - 1)];
        const SDL_FPoint e1 =
            length2(here - prev) > 1e-4f ? outward(prev, here) : outward(here, next);
        const SDL_FPoint e2 = length2(next - here) > 1e-4f ? outward(here, next) : e1;
        SDL_FPoint m = unit(e1 + e2);
        const float cosHalf = std::max(dot2(m, e1), 0.5f);
        rim[i] = m * (1.f / cosHalf);
    }
    const float limit = fill * kTwoPi;
    const SDL_Color clear = transparent(color);
    SDL_FPoint end = outline[0];
    for (size_t i = 0; i + 1 < n && angle[i] < limit; ++i) {
        const SDL_FPoint a = outline[i];
        SDL_FPoint b = outline[i + 1];
        SDL_FPoint rimB = rim[i + 1];
        if (angle[i + 1] > limit) {
            b = rayHit(c, limit, a, b);
            rimB = outward(a, outline[i + 1]);
        }
        end = b;
        if (length2(b - a) < 1e-4f) continue;
        out.add(vertex(c, color, uv(c)), vertex(a, color, uv(a)), vertex(b, color, uv(b)));
        out.quad(vertex(a, color, uv(a)), vertex(a + rim[i], clear, uv(a)),
                 vertex(b + rimB, clear, uv(b)), vertex(b, color, uv(b)));
    }
    if (fill >= 1.f) return;
    // The straight cuts of a partial sweep get soft edges too, on their open sides: before
    // 12 o'clock for the first, past the sweep for the last (turn clocks move, and a hard
    // edge would crawl).
    auto softCut = [&](SDL_FPoint tip, float side) {
        const SDL_FPoint d = unit(tip - c);
        const SDL_FPoint off = SDL_FPoint{-d.y, d.x} * side;
        out.quad(vertex(c, color, uv(c)), vertex(tip, color, uv(tip)),
                 vertex(tip + off, clear, uv(tip)), vertex(c + off, clear, uv(c)));
    };
    softCut(outline[0], -1.f);
    softCut(end, 1.f);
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
