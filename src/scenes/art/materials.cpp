#include "scenes/art/materials.h"

#include <algorithm>
#include <cmath>

#include "scenes/art/noise.h"
#include "scenes/art/shapes.h"

namespace art {

namespace {

/// The cloth's look from its weave (-0.5 to 0.5) and its mottling at (x, y).
Rgba cloth(const Rgba& felt, float weave, float x, float y, float light, std::uint32_t seed) {
    const float mottle = fractalNoise(x / 90.f, y / 90.f, 3, seed + 7u) - 0.5f;
    return scaled(felt, light * (1.f + 0.05f * weave + 0.07f * mottle));
}

}  // namespace

Rgba feltAt(const Rgba& felt, int x, int y, float light, std::uint32_t seed) {
    return cloth(felt, hash01(x, y, seed) - 0.5f, float(x), float(y), light, seed);
}

Rgba feltAt(const Rgba& felt, Vec2 corner, float footprint, float light, std::uint32_t seed) {
    // The weave of every fine pixel under this one, each by the share of it covered.
    const float x1 = corner.x + footprint, y1 = corner.y + footprint;
    float weave = 0.f, covered = 0.f;
    for (int y = static_cast<int>(std::floor(corner.y)); static_cast<float>(y) < y1; ++y) {
        const float h = std::min(y1, y + 1.f) - std::max(corner.y, static_cast<float>(y));
        for (int x = static_cast<int>(std::floor(corner.x)); static_cast<float>(x) < x1; ++x) {
            const float w = (std::min(x1, x + 1.f) - std::max(corner.x, static_cast<float>(x))) * h;
            weave += w * (hash01(x, y, seed) - 0.5f);
            covered += w;
        }
    }
    const int x = static_cast<int>(corner.x + footprint / 2),
              y = static_cast<int>(corner.y + footprint / 2);
    return cloth(felt, covered > 0.f ? weave / covered : 0.f, float(x), float(y), light, seed);
}

Rgba woodAt(const Rgba& wood, float along, float across, std::uint32_t seed, float fine) {
    // Growth rings seen from the side are long bands across the board, bent by slow noise;
    // short fibres along the grain break them up.
    const float warp = fractalNoise(along / 320.f, across / 45.f, 3, seed) * 3.2f;
    const float rings = 0.5f + 0.5f * std::sin((across / 9.f + warp) * 2.f * kPi);
    const float band = std::pow(rings, 4.f);
    const float fibre = (valueNoise(along / 60.f, across / 1.4f, seed + 3u) - 0.5f) * fine;
    const float figure = fractalNoise(along / 400.f, across / 160.f, 2, seed + 11u) - 0.5f;
    const Rgba dark = scaled(wood, 0.62f);
    const Rgba light = scaled(wood, 1.12f);
    Rgba c = mix(light, dark, 0.65f * band);
    return scaled(c, 1.f + 0.12f * fibre + 0.18f * figure);
}

}  // namespace art
