/*
 * Checks that preparing only the visible window of a picture gives exactly the pixels that cutting
 * the window out of the whole would give. The parameterised tests do this for resample() and then
 * for paintFlat(), comparing against crop() without tolerance. The last test goes through the game
 * and the offscreen renderer with a picture ten times as tall as the screen, upright and flipped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "engine/render/Renderers.h"
#include "engine/render/sdl/FlatPainter.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/Resample.h"
#include "engine/render_pixels.h"
#include "engine/scene/GameObject.h"
#include "helpers/Harness.h"

using namespace engine;
using engine::sdl::Picture;
using engine::sdl::Window;

namespace {

/// A picture whose every texel differs from its neighbours, alpha included.
Picture patterned(int width, int height) {
    // The colour sums wrap at 256, which does no harm, while alpha stays within 120 to 255. Texel
    // (3, 2) becomes red 133, green 106, blue 21, alpha 126. A window off by one row or column
    // therefore shows up in the comparison.
    Picture p{width, height, std::vector<std::uint32_t>(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.texels[size_t(y) * width + x] =
                packRGBA(std::uint8_t(x * 37 + y * 11), std::uint8_t(y * 53), std::uint8_t(x * 7),
                         std::uint8_t(120 + (x * y) % 136));
    return p;
}

// Texels are stored row by row. The window has to lie inside the whole, as nothing here checks it.
std::vector<std::uint32_t> crop(const std::vector<std::uint32_t>& whole, int wholeWidth, Window w) {
    std::vector<std::uint32_t> part;
    for (int y = w.y; y < w.y + w.height; ++y)
        for (int x = w.x; x < w.x + w.width; ++x) part.push_back(whole[size_t(y) * wholeWidth + x]);
    return part;
}

struct Sizing {
    const char* name;
    int width, height;
    Window window;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Sizing.
void PrintTo(const Sizing& s, std::ostream* os) { *os << s.name; }

class RenderShownPart : public testing::TestWithParam<Sizing> {};

TEST_P(RenderShownPart, APartResampledIsThatPartOfTheWholeResampled) {
    const Sizing& s = GetParam();
    const Picture source = patterned(23, 41);
    const Picture whole = sdl::resample(source, s.width, s.height);
    // Texels at the window's border must still be filtered with source texels from beyond it;
    // treating the window as the picture's edge would change them.
    const Picture part = sdl::resample(source, s.width, s.height, s.window);
    ASSERT_EQ(part.width, s.window.width);
    ASSERT_EQ(part.height, s.window.height);
    EXPECT_EQ(part.texels, crop(whole.texels, whole.width, s.window));
}

TEST_P(RenderShownPart, APartPaintedIsThatPartOfTheWholePainted) {
    const Sizing& s = GetParam();
    const Picture source = patterned(23, 41);
    const Picture sized = sdl::resample(source, s.width, s.height);
    for (const bool mirrored : {false, true}) {
        sdl::FlatLook look;
        look.width = s.width;
        look.height = s.height;
        look.tint = Color(0.9f, 0.8f, 1.f, 0.7f);
        // Corners and fill depend on the position within the full shape, so painting a part has to
        // keep measuring from the whole width and height.
        look.cornerRadius = 9;
        look.fill = 0.6f;
        look.mirrorX = look.mirrorY = mirrored;
        look.shown = {0, 0, s.width, s.height};
        sdl::Painted whole, part;
        sdl::paintFlat(look, &sized, whole);
        look.shown = s.window;
        // pictureWindow() reads look.shown, so the window is set first. Mirroring changes which
        // texels are needed: in a picture 11 wide, shown columns 2 to 7 come from columns 8 down
        // to 3.
        const Picture piece = sdl::resample(source, s.width, s.height, sdl::pictureWindow(look));
        sdl::paintFlat(look, &piece, part);
        ASSERT_EQ(part.width, s.window.width);
        ASSERT_EQ(part.height, s.window.height);
        EXPECT_EQ(part.pixels, crop(whole.pixels, whole.width, s.window))
            << (mirrored ? "mirrored" : "as it is");
    }
}

// The windows of the last three cases reach the right edge, and those of the last two the final
// row as well, where an overrun would show.
INSTANTIATE_TEST_SUITE_P(Sizes, RenderShownPart,
                         testing::Values(Sizing{"shrunk", 11, 17, {2, 5, 6, 9}},
                                         Sizing{"grown", 70, 130, {30, 0, 40, 60}},
                                         Sizing{"same", 23, 41, {0, 20, 23, 21}},
                                         Sizing{"corner", 64, 96, {50, 80, 14, 16}}),
                         [](const testing::TestParamInfo<Sizing>& info) {
                             return std::string(info.param.name);
                         });

// Through the renderer -----------------------------------------------------------------

constexpr int kScreenWidth = 640, kScreenHeight = 360;
constexpr float kPixelsPerUnit = 36.f;  // the test camera's: 360 pixels for 10 units

/// A picture 2 x 100 scene units at the camera's scale (72 x 3600 texels), every row its own
/// colour, shown on a screen a tenth of its height.
TEST(RenderShownPartSeen, APictureFarTallerThanTheScreenShowsTheRowsThatLieOnIt) {
    for (const bool flipped : {false, true}) {
        testing_support::Harness h(render_pixels::screenOf(kScreenWidth, kScreenHeight));
        sdl::OffscreenRenderer out(kScreenWidth, kScreenHeight);
        render_pixels::makeCamera(Color::black());
        // Red repeats after 256 rows and green then steps by 16, so the pair identifies a row:
        // 1980 is 7 * 256 + 188, giving red 188 and green 112.
        auto picture = Texture::make("tall", 72, 3600);
        // 72 texels over 2 units match the camera's scale, one texel to a pixel, which allows
        // exact comparison.
        picture->pixelsPerUnit = kPixelsPerUnit;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x)
                picture->at(x, y) =
                    packRGBA(std::uint8_t(y % 256), std::uint8_t(y / 256 * 16), std::uint8_t(x));
        GameObject& g = GameObject::Create("Tall");
        // Its middle 10 units above the screen's: rows 1980 to 2339 lie on the screen.
        g.transform().localPosition = {0, 10, 0};
        if (flipped) g.transform().localScale = {1, -1, 1};
        auto& sprite = g.AddComponent<SpriteRenderer>();
        sprite.sprite = picture;
        sprite.size = {2, 100};
        h.step();
        out.render();
        for (const int row : {0, 1, 179, 358, 359}) {
            // The picture's middle row 1800 lies 360 pixels above the screen's middle, so screen
            // row 0 shows 1800 + 360 - 180 = 1980. Flipped, it shows 3599 - 1980 = 1619.
            const int shown = flipped ? picture->height - 1 - (1980 + row) : 1980 + row;
            for (const int column : {284, 300, 355}) {
                const std::uint32_t want = picture->at(column - 284, shown);
                const std::uint32_t got = out.pixel(column, row);
                EXPECT_EQ(got & 0xffffffu, want & 0xffffffu)
                    << (flipped ? "flipped, " : "") << "row " << row << " column " << column;
            }
        }
        EXPECT_EQ(out.pixel(283, 100) & 0xffffffu, 0u) << "nothing left of the picture";
    }
}

}  // namespace
