#include "engine/render/sdl/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::sdl {

namespace {

SDL_FPoint operator+(SDL_FPoint a, SDL_FPoint b) { return {a.x + b.x, a.y + b.y}; }
SDL_FPoint operator*(SDL_FPoint a, float s) { return {a.x * s, a.y * s}; }

std::uint8_t channel(float v) { return std::uint8_t(std::lround(clampf(v, 0.f, 1.f) * 255.f)); }

}  // namespace

SDL_Color toSdl(const Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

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
