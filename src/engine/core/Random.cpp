/*
 * Draws all its numbers from one shared generator, so the same seed and order of calls give the
 * same results.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937& engineRng() {
    // The fixed seed makes runs that set none repeatable too.
    static std::mt19937 rng(5489u);
    return rng;
}
}  // namespace

void Random::seed(std::uint32_t seed) { engineRng().seed(seed); }

float Random::range(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(engineRng());
}

int Random::range(int min, int maxExclusive) {
    // An empty range returns `min` without advancing the generator.
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engineRng());
}

}  // namespace engine
