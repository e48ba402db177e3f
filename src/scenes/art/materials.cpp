#include "scenes/art/materials.h"

#include <cmath>

#include "scenes/art/noise.h"
#include "scenes/art/shapes.h"

namespace art {

Rgba feltAt(const Rgba& felt, int x, int y, float light, std::uint32_t seed) {
    const float weave = hash01(x, y, seed) - 0.5f;
    const float mottle = fractalNoise(x / 90.f, y / 90.f, 3, seed + 7u) - 0.5f;
    return scaled(felt, light * (1.f + 0.05f * weave + 0.07f * mottle));
}

Rgba woodAt(const Rgba& wood, float along, float across, std::uint32_t seed) {
    // Growth rings seen from the side are long bands across the board, bent by slow noise;
    // short fibres along the grain break them up.
    const float warp = fractalNoise(along / 320.f, across / 45.f, 3, seed) * 3.2f;
    const float rings = 0.5f + 0.5f * std::sin((across / 9.f + warp) * 2.f * kPi);
    const float band = std::pow(rings, 4.f);
    const float fibre = valueNoise(along / 60.f, across / 1.4f, seed + 3u) - 0.5f;
    const float figure = fractalNoise(along / 400.f, across / 160.f, 2, seed + 11u) - 0.5f;
    const Rgba dark = scaled(wood, 0.62f);
    const Rgba light = scaled(wood, 1.12f);
    Rgba c = mix(light, dark, 0.65f * band);
    return scaled(c, 1.f + 0.12f * fibre + 0.18f * figure);
}

}  // namespace art
