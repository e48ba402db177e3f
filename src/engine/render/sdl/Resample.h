#pragma once

#include <cstdint>
#include <vector>

namespace engine::sdl {

/// Pictures in memory as the engine packs them: 0xAABBGGRR texels, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels;
};

/// Half the size (rounded down, at least 1): each texel the mean of up to four, their colours
/// weighted by alpha so transparent texels bleed no colour into the edges.
Picture halve(const Picture& picture);

/// `picture` at exactly `width` x `height`: shrinking averages every texel a pixel covers,
/// growing interpolates linearly; alpha-weighted as `halve`.
Picture resample(const Picture& picture, int width, int height);

/// 0xAABBGGRR to 0xAARRGGBB, the order SDL's blitters handle fastest.
inline std::uint32_t toArgb(std::uint32_t abgr) {
    return (abgr & 0xff00ff00u) | (abgr & 0xffu) << 16 | (abgr >> 16 & 0xffu);
}

}  // namespace engine::sdl
