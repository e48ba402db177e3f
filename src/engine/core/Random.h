#pragma once

#include <cstdint>

namespace engine {

/// The game's one source of randomness, seeded with --seed so runs can be replayed.
class Random {
public:
    static void seed(std::uint32_t seed);
    static float range(float min, float max);  ///< [min, max)
    static int range(int min, int maxExclusive);
};

}  // namespace engine
