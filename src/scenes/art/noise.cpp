/*
 * Turns integer coordinates and a seed into repeatable pseudo-random values. Value noise blends
 * the hashes of four lattice corners, and fractal noise sums it at rising frequencies. NoiseSource
 * instead keeps running state, so its results depend on call order.
 */
#include "scenes/art/noise.h"

#include <cmath>

namespace art {

float hash01(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still
    // below 1.
    return static_cast<float>(h >> 8) / 16777216.f;
}

float valueNoise(float x, float y, std::uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    const float sx = tx * tx * (3.f - 2.f * tx);
    const float sy = ty * ty * (3.f - 2.f * ty);
    const float top = hash01(ix, iy, seed) + (hash01(ix + 1, iy, seed) - hash01(ix, iy, seed)) * sx;
    const float bottom =
        hash01(ix, iy + 1, seed) + (hash01(ix + 1, iy + 1, seed) - hash01(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

float fractalNoise(float x, float y, int octaves, std::uint32_t seed) {
    float sum = 0.f;
    float weight = 0.5f;
    float total = 0.f;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u) * weight;
        total += weight;
        x *= 2.f;
        y *= 2.f;
        weight *= 0.5f;
    }
    // Dividing by the weights used keeps the range: three octaves total 0.875.
    return total > 0.f ? sum / total : 0.f;
}

float NoiseSource::next() {
    // Xorshift would stay at zero forever, hence the constructor swaps a zero seed for 1.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / 8388608.f - 1.f;
}

}  // namespace art
