/*
 * Checks picture scaling on one-row pictures small enough to work out by hand: shrinking averages,
 * growing interpolates, and colour is weighted by alpha. Where both apply, halve() must agree with
 * resample().
 */
#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/render/sdl/Resample.h"

using engine::packRGBA;
using engine::sdl::Picture;

namespace {

Picture row(std::vector<std::uint32_t> texels) {
    // The size is read before the vector is moved from.
    const int n = int(texels.size());
    return {n, 1, std::move(texels)};
}

TEST(RenderResample, ShrinkingAveragesWhatEachPixelCovers) {
    const auto red = packRGBA(255, 0, 0), blue = packRGBA(0, 0, 255);
    const Picture half = engine::sdl::resample(row({red, red, blue, blue}), 2, 1);
    EXPECT_EQ(half.texels, (std::vector<std::uint32_t>{red, blue}));
    const Picture one = engine::sdl::resample(row({red, red, blue, blue}), 1, 1);
    // Two of four texels are red: 510 / 4 = 127.5, rounded up to 128.
    EXPECT_EQ(one.texels[0], packRGBA(128, 0, 128));
    EXPECT_EQ(engine::sdl::halve(row({red, red, blue, blue})).texels, half.texels);
}

TEST(RenderResample, TransparentTexelsLendNoColour) {
    // Half of the pixel is clear green: the result is red at half alpha, not brown.
    const auto mixed = row({packRGBA(255, 0, 0, 255), packRGBA(0, 255, 0, 0)});
    EXPECT_EQ(engine::sdl::resample(mixed, 1, 1).texels[0], packRGBA(255, 0, 0, 128));
    EXPECT_EQ(engine::sdl::halve(mixed).texels[0], packRGBA(255, 0, 0, 128));
}

TEST(RenderResample, GrowingInterpolatesAndKeepsTheEnds) {
    const Picture grown =
        engine::sdl::resample(row({packRGBA(0, 0, 0), packRGBA(200, 200, 200)}), 4, 1);
    ASSERT_EQ(grown.width, 4);
    EXPECT_EQ(grown.texels[0], packRGBA(0, 0, 0));
    // Pixel centres are mapped back: (1 + 0.5) * 2 / 4 - 0.5 = 0.25, and 0.25 * 200 = 50. Pixel 0
    // maps to -0.25 and is held at the edge.
    EXPECT_EQ(grown.texels[1], packRGBA(50, 50, 50));
    EXPECT_EQ(grown.texels[2], packRGBA(150, 150, 150));
    EXPECT_EQ(grown.texels[3], packRGBA(200, 200, 200));
}

}  // namespace
