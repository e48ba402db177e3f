#pragma once

#include <cstdint>

namespace art {

/// Deterministic noise for textures: the same inputs give the same picture on every run.

/// A hash of an integer lattice point, in [0, 1).
float hash01(int x, int y, std::uint32_t seed);
/// Smooth value noise in [0, 1), one lattice cell per unit.
float valueNoise(float x, float y, std::uint32_t seed);
/// Value noise summed over `octaves` doublings of frequency, in [0, 1).
float fractalNoise(float x, float y, int octaves, std::uint32_t seed);

/// A small seeded generator for sound synthesis, uniform in [-1, 1).
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float next();

private:
    std::uint32_t state_;
};

}  // namespace art
