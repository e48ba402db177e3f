/*
 * Checks the ball textures by sampling them as points on a sphere. A helper turns longitude and
 * latitude into a texel, and the tests use it to look at the equator, near the poles and at the
 * two number circles. Other tests compare whole pictures, or the ink patterns of the numbers, to
 * prove that no two are alike, and count texels to judge the cue ball and the softness of colour
 * edges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "game/art_pixels.h"
#include "scenes/art/balls.h"

using namespace art_pixels;

namespace {

constexpr float kPi = 3.14159265f;

/// The texel showing the ball's surface at a longitude and latitude (radians), as the
/// renderer maps it.
Rgba8 at(const engine::Texture& t, float longitude, float latitude) {
    // Longitude -pi is column 0 and longitude 0 the middle column. Floor rounds negative values
    // down, where a plain cast would round them towards zero.
    int x = int(std::floor((longitude + kPi) / (2 * kPi) * t.width));
    // Wraps round the ball. The remainder of a negative number is negative, so the width is added:
    // in a 200 wide texture -3 becomes 197.
    x = ((x % t.width) + t.width) % t.width;
    // The top row is the north pole. Latitude -pi/2 would give row height, one too many, hence the
    // clamp.
    const int y =
        std::clamp(int(std::floor((kPi / 2 - latitude) / kPi * t.height)), 0, t.height - 1);
    return read(t, x, y);
}

/// Which texels inside the number circle around `longitude` are ink.
std::vector<bool> inkAround(const engine::Texture& t, float longitude) {
    std::vector<bool> ink;
    // The square's corners lie about 0.35 rad out, inside the white ring tested at 0.42. The steps
    // are the same for every ball, so the lists can be compared entry by entry.
    for (float dLat = -0.25f; dLat <= 0.25f; dLat += 0.02f)
        for (float dLon = -0.25f; dLon <= 0.25f; dLon += 0.02f)
            ink.push_back(darkish(at(t, longitude + dLon, dLat)));
    return ink;
}

TEST(ArtBalls, EveryNumberHasItsOwnPicture) {
    std::set<std::vector<std::uint32_t>> seen;
    for (int n = 0; n <= 15; ++n) {
        const auto t = art::ballTexture(n);
        // Longitude spans twice the angle of latitude, so a texel covers the same angle both ways.
        ASSERT_EQ(t->width, 2 * t->height);
        EXPECT_TRUE(seen.insert(t->pixels).second) << "ball " << n << " repeats another picture";
    }
}

TEST(ArtBalls, SolidsAreTheirColourAllRoundTheEquator) {
    for (int n = 1; n <= 8; ++n) {
        const auto t = art::ballTexture(n);
        for (float longitude : {-kPi / 2, kPi / 2})  // the faces between the two numbers
            EXPECT_LE(distance(at(*t, longitude, 0), art::ballColor(n)), 12) << "ball " << n;
        EXPECT_LE(distance(at(*t, -kPi / 2, 1.2f), art::ballColor(n)), 12) << "ball " << n;
    }
}

TEST(ArtBalls, StripesAreWhiteAtThePolesAndColouredRoundTheEquator) {
    for (int n = 9; n <= 15; ++n) {
        const auto t = art::ballTexture(n);
        EXPECT_LE(distance(at(*t, -kPi / 2, 0), art::ballColor(n)), 12) << "ball " << n;
        EXPECT_LE(distance(at(*t, kPi / 2, 0.2f), art::ballColor(n)), 12) << "ball " << n;
        // About 74 degrees north and south, well above the coloured band.
        for (float latitude : {1.3f, -1.3f})
            EXPECT_TRUE(whitish(at(*t, 0.7f, latitude))) << "ball " << n << " pole " << latitude;
        // Ball 9 shares its colour with 1, and so on up to 15 with 7.
        EXPECT_EQ(art::ballColor(n), art::ballColor(n - 8));
    }
}

TEST(ArtBalls, NumbersSitInWhiteCirclesAtLongitudeZeroAndOneEighty) {
    for (int n = 1; n <= 15; ++n) {
        const auto t = art::ballTexture(n);
        for (float longitude : {0.f, kPi}) {
            // A ring of sphere points 0.42 rad around the circle's centre, between the number
            // and the circle's edge, is all white...
            int white = 0;
            for (int i = 0; i < 24; ++i) {
                const float a = 2 * kPi * i / 24;
                const float lat = 0.42f * std::sin(a);
                // Meridians draw together away from the equator, so the longitude step is widened
                // by the cosine. At 45 degrees round the ring, lat is 0.297 and the step grows
                // from 0.297 to 0.311.
                const float lon = longitude + 0.42f * std::cos(a) / std::cos(lat);
                white += whitish(at(*t, lon, lat));
            }
            EXPECT_EQ(white, 24) << "ball " << n << " longitude " << longitude;
            // ...and the number inside it is inked.
            const auto ink = inkAround(*t, longitude);
            EXPECT_GT(std::count(ink.begin(), ink.end(), true), 20) << "ball " << n;
        }
    }
}

TEST(ArtBalls, NumbersAreDrawnDistinctly) {
    std::set<std::vector<bool>> glyphs;
    for (int n = 1; n <= 15; ++n) {
        const auto ink = inkAround(*art::ballTexture(n), 0.f);
        EXPECT_TRUE(glyphs.insert(ink).second) << "number " << n << " looks like another";
    }
}

TEST(ArtBalls, CueBallIsWhiteWithRedDotsToShowItTurning) {
    const auto t = art::ballTexture(0);
    int red = 0, white = 0;
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            const Rgba8 p = read(*t, x, y);
            red += p.r > 150 && p.g < 80 && p.b < 80;
            white += whitish(p);
        }
    EXPECT_GT(white, t->width * t->height * 9 / 10);
    EXPECT_GT(red, 100);
    EXPECT_EQ(art::ballTexture(-3)->pixels, t->pixels) << "out-of-range numbers fall back";
}

TEST(ArtBalls, ColourEdgesOnTheSurfaceAreBlended) {
    // Down a stripe's column from the white cap into the band there are in-between tones.
    const auto t = art::ballTexture(10);
    // A quarter of the width is longitude -pi/2, midway between the number circles, so no ink is
    // counted.
    const int x = t->width / 4;
    int blended = 0;
    for (int y = 0; y < t->height; ++y) {
        const Rgba8 p = read(*t, x, y);
        if (!whitish(p) && distance(p, art::ballColor(10)) > 20) ++blended;
    }
    // The column crosses the band's upper and lower edge, so this asks for about one to four mixed
    // texels at each: neither jagged nor blurred.
    EXPECT_GE(blended, 2);
    EXPECT_LE(blended, 8);
}

}  // namespace
