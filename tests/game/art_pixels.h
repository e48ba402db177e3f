#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

/// Reading pixels of the procedural pictures in tests.
namespace art_pixels {

struct Rgba8 {
    int r, g, b, a;
};

inline Rgba8 read(const engine::Texture& t, int x, int y) {
    const std::uint32_t p = t.at(x, y);
    return {int(p & 255), int(p >> 8 & 255), int(p >> 16 & 255), int(p >> 24)};
}

/// Largest channel difference between a pixel and a colour, 0 to 255.
inline int distance(const Rgba8& p, const engine::Color& c) {
    const int dr = std::abs(p.r - int(std::lround(c.r * 255)));
    const int dg = std::abs(p.g - int(std::lround(c.g * 255)));
    const int db = std::abs(p.b - int(std::lround(c.b * 255)));
    return std::max(dr, std::max(dg, db));
}

inline bool whitish(const Rgba8& p) { return p.r > 220 && p.g > 220 && p.b > 200; }
inline bool darkish(const Rgba8& p) { return p.r < 70 && p.g < 70 && p.b < 70; }

/// Neighbouring pixel pairs that jump straight from fully clear to fully opaque: a
/// stair-stepped, unsmoothed edge.
inline int hardAlphaSteps(const engine::Texture& t) {
    int steps = 0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const int a = read(t, x, y).a;
            if (x + 1 < t.width && std::abs(a - read(t, x + 1, y).a) == 255) ++steps;
            if (y + 1 < t.height && std::abs(a - read(t, x, y + 1).a) == 255) ++steps;
        }
    return steps;
}

inline int partialAlphaPixels(const engine::Texture& t) {
    int n = 0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const int a = read(t, x, y).a;
            if (a > 0 && a < 255) ++n;
        }
    return n;
}

}  // namespace art_pixels
