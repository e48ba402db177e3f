/*
 * Checks the procedurally painted pictures by sampling their pixels rather than comparing them
 * with stored images. A parameterised test applies the same edge and transparency rules to each
 * cut-out shape, and separate tests cover soft fades, icon colours, the aim strip, the cues and
 * the menu background. Many sample points are fixed pixel positions, so changing a picture's size
 * or layout can move what a check hits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "game/art_pixels.h"
#include "scenes/art/balls.h"
#include "scenes/art/cues.h"
#include "scenes/art/hud.h"
#include "scenes/art/icons.h"

using namespace art_pixels;
using TexturePtr = std::shared_ptr<engine::Texture>;

namespace {

struct Shape {
    const char* name;
    std::function<TexturePtr()> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the shape's name for a parameter
// instead of its raw bytes.
void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }

class ArtShapes : public testing::TestWithParam<Shape> {};

/// Every cut-out picture has clear surroundings, a solid body, and edges that fade over a
/// pixel or so instead of stepping.
TEST_P(ArtShapes, EdgesAreSmoothedAndTheSurroundIsClear) {
    const TexturePtr t = GetParam().make();
    ASSERT_GT(t->width, 0);
    ASSERT_EQ(t->pixels.size(), size_t(t->width) * t->height);
    EXPECT_EQ(read(*t, 0, 0).a, 0);
    EXPECT_EQ(read(*t, t->width - 1, t->height - 1).a, 0);
    // The number of half-clear pixels needed grows with the picture's size: a texture of 240 by 90
    // gives 2 * 330 / 10 = 66, so it needs at least 67.
    EXPECT_GT(partialAlphaPixels(*t), 2 * (t->width + t->height) / 10);
    // Only a jump of the full 255 between neighbours counts as a hard step, so a single in-between
    // pixel is enough to smooth an edge.
    EXPECT_EQ(hardAlphaSteps(*t), 0);
    int solid = 0;
    for (std::uint32_t p : t->pixels) solid += (p >> 24) > 200;
    EXPECT_GT(solid, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ArtShapes,
    testing::Values(
        Shape{"ballHighlight", art::ballHighlight}, Shape{"spinBallIcon", art::spinBallIcon},
        Shape{"pauseIcon", art::pauseIcon}, Shape{"heartIcon", art::heartIcon},
        Shape{"heartBrokenIcon", art::heartBrokenIcon}, Shape{"coinIcon", art::coinIcon},
        Shape{"handIcon", art::handIcon}, Shape{"lockIcon", art::lockIcon},
        Shape{"starIcon", art::starIcon}, Shape{"powerBar", art::powerBarTexture},
        Shape{"powerKnob", art::powerKnob}, Shape{"clockRing", art::clockRing},
        Shape{"tube", art::tubeTexture}, Shape{"cue0", [] { return art::cueTexture(0); }},
        Shape{"cue5", [] { return art::cueTexture(5); }},
        Shape{
            "panel",
            [] { return art::roundedPanel(240, 90, 20, engine::Color(0.1f, 0.2f, 0.3f, 0.8f)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArtPictures, SoftPicturesFadeOutToTheirEdge) {
    for (const TexturePtr& t : {art::ballShadow(), art::glow()}) {
        const int middle = read(*t, t->width / 2, t->height / 2).a;
        // Halfway from the centre to the right edge, on the middle row; the fade must still be
        // visible here and gone by the last column.
        const int halfway = read(*t, t->width * 3 / 4, t->height / 2).a;
        EXPECT_GT(middle, halfway) << t->name;
        EXPECT_GT(halfway, 0) << t->name;
        EXPECT_EQ(read(*t, t->width - 1, t->height / 2).a, 0) << t->name;
    }
}

TEST(ArtPictures, IconsHaveTheirColours) {
    const auto heart = art::heartIcon();
    const Rgba8 h = read(*heart, 64, 70);
    EXPECT_GT(h.r, 2 * h.g);
    const auto coin = art::coinIcon();
    const Rgba8 c = read(*coin, 30, 64);
    EXPECT_GT(c.r, c.b + 80);
    EXPECT_NE(art::heartBrokenIcon()->pixels, heart->pixels);
    // The power bar runs from green at rest to red at full pull.
    const auto bar = art::powerBarTexture();
    const Rgba8 top = read(*bar, bar->width / 2, 30),
                bottom = read(*bar, bar->width / 2, bar->height - 30);
    EXPECT_GT(top.g, top.r);
    EXPECT_GT(bottom.r, bottom.g + 80);
}

TEST(ArtPictures, TheAimStripTilesVertically) {
    const auto t = art::aimStrip();
    // When the strip repeats, its last row lies against its first, so the two must nearly match or
    // a seam would show. Every seventh column is sampled.
    for (int x = 0; x < t->width; x += 7) {
        const Rgba8 first = read(*t, x, 0), last = read(*t, x, t->height - 1);
        EXPECT_NEAR(first.g, last.g, 12) << "column " << x;
    }
    EXPECT_EQ(partialAlphaPixels(*t), 0);
}

TEST(ArtPictures, CuesAreDistinctAndTaperToABlueTip) {
    ASSERT_GE(art::cueCount(), 6);
    std::set<std::vector<std::uint32_t>> seen;
    for (int i = 0; i < art::cueCount(); ++i) {
        const auto t = art::cueTexture(i);
        // The set holds whole pixel arrays, so insertion fails as soon as a cue repeats an earlier
        // one exactly.
        EXPECT_TRUE(seen.insert(t->pixels).second) << "cue " << i;
        ASSERT_GT(t->width, 8 * t->height) << "long and thin";
        const int mid = t->height / 2;
        // The tip is at the right-hand end: 6 pixels in is chalk, and 24 pixels in is the pale
        // ferrule behind it.
        const Rgba8 tip = read(*t, t->width - 6, mid);
        EXPECT_GT(tip.b, tip.r + 40) << "chalked tip, cue " << i;
        EXPECT_TRUE(whitish(read(*t, t->width - 24, mid - 2))) << "ferrule, cue " << i;
        auto thickness = [&](int x) {
            int rows = 0;
            for (int y = 0; y < t->height; ++y) rows += read(*t, x, y).a > 128;
            return rows;
        };
        // The butt, 60 pixels from the left, must be more than 6 rows thicker than the shaft near
        // the tip.
        EXPECT_GT(thickness(60), thickness(t->width - 30) + 6) << "cue " << i;
    }
    // An index one past the last cue wraps round to the first.
    EXPECT_EQ(art::cueTexture(art::cueCount())->pixels, art::cueTexture(0)->pixels);
}

TEST(ArtPictures, MenuBackgroundIsOpaqueAndLitFromAbove) {
    const auto t = art::menuBackground(320, 180);
    ASSERT_EQ(t->width, 320);
    EXPECT_EQ(partialAlphaPixels(*t), 0);
    auto brightness = [&](int x, int y) {
        const Rgba8 p = read(*t, x, y);
        return p.r + p.g + p.b;
    };
    EXPECT_GT(brightness(160, 25), brightness(5, 25));
    // A negative width and a huge height must still yield a picture with at least one row.
    EXPECT_GT(art::menuBackground(-1, 99999)->height, 0);
}

}  // namespace
