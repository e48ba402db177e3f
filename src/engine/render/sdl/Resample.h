#pragma once

#include <cstdint>
#include <vector>

namespace engine::sdl {

/// A picture's texels at one resolution, owned by someone else: 0xAABBGGRR, row 0 at the top.
struct Pixels {
    int width = 0;
    int height = 0;
    const std::uint32_t* data = nullptr;
};

/// Pictures in memory as the engine packs them: 0xAABBGGRR texels, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels;
    operator Pixels() const { return {width, height, texels.data()}; }
};

/// A part of a picture: `width` x `height` texels from (`x`, `y`), its top-left texel.
struct Window {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Window&) const = default;
};

/// Half the size (rounded down, at least 1): each texel the mean of up to four, their colours
/// weighted by alpha so transparent texels bleed no colour into the edges.
Picture halve(const Pixels& picture);

/// `picture` at exactly `width` x `height`: shrinking averages every texel a pixel covers,
/// growing interpolates linearly; alpha-weighted as `halve`.
Picture resample(const Pixels& picture, int width, int height);
/// Only `window` of `picture` resampled to `width` x `height`: the same texels the whole
/// would have there (clipped to it), for pictures much larger than what shows of them.
Picture resample(const Pixels& picture, int width, int height, Window window);

/// 0xAABBGGRR to 0xAARRGGBB, the order SDL's blitters handle fastest.
inline std::uint32_t toArgb(std::uint32_t abgr) {
    return (abgr & 0xff00ff00u) | (abgr & 0xffu) << 16 | (abgr >> 16 & 0xffu);
}

}  // namespace engine::sdl
