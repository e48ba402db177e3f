/*
 * Checks how text, images, fills and buttons on a canvas come out as pixels. The RenderUi fixture
 * sets up a harness, an offscreen renderer, a canvas and a camera with a dark background; tests
 * add elements through makeImage() and makeText(), call draw() to step the game and render, and
 * then read or count pixels. Positions are in screen pixels with y pointing up. Where glyph shapes
 * or soft edges make exact values impractical, the tests count pixels in an area or allow a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render_pixels.h"
#include "engine/ui/UI.h"
#include "helpers/Harness.h"

using namespace engine;
using namespace render_pixels;
using testing_support::Harness;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
const Color kBackground = Color::rgb255(20, 20, 40);
const Rgb kBack = rgb(kBackground);

class RenderUi : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so canvas has to stay below h:
    // makeCanvas() creates its objects once the harness exists.
    RenderUi() : h(screenOf(kWidth, kHeight)), out(kWidth, kHeight), canvas(makeCanvas()) {
        makeCamera(kBackground);
    }
    void draw() {
        h.step();
        out.render();
    }
    Image& makeImage(Vec2 centre, Vec2 size, Color colour) {
        auto& image = makeElement(canvas, "image", centre, size).AddComponent<Image>();
        image.color = colour;
        return image;
    }
    Text& makeText(const std::string& s, Vec2 centre, Vec2 size) {
        auto& text = makeElement(canvas, "text", centre, size).AddComponent<Text>();
        text.text = s;
        return text;
    }

    Harness h;
    sdl::OffscreenRenderer out;
    GameObject& canvas;
};

/// Leftmost and rightmost columns of `area` holding a pixel unlike the background.
std::pair<int, int> inkColumns(const sdl::OffscreenRenderer& out, const Rect& area) {
    // Both stay -1 when the area holds no ink, so callers check `left` before using the pair.
    // `right` is the last inked column itself, not one past it.
    int left = -1, right = -1;
    for (int x = int(area.x); x < int(area.x + area.w); ++x)
        if (countDiffering(out, {float(x), area.y, 1, area.h}, kBack) > 0) {
            if (left < 0) left = x;
            right = x;
        }
    return {left, right};
}

TEST_F(RenderUi, TextDrawsItsGlyphsInsideItsBox) {
    // The text's own box: centre (320, 180) less half of 500 x 60. The two empty areas checked
    // below start 10 pixels beyond it.
    const Rect box{70, 150, 500, 60};
    makeText("Player 1 turn 已选择", {320, 180}, {500, 60});
    draw();
    EXPECT_GT(countDiffering(out, box, kBack), 400);
    EXPECT_EQ(countDiffering(out, {0, 0, kWidth, 140}, kBack), 0);
    EXPECT_EQ(countDiffering(out, {0, 220, kWidth, 140}, kBack), 0);
}

TEST_F(RenderUi, ChineseGlyphsAreDrawn) {
    // Each of the three characters has strokes in its own third of the line.
    auto& text = makeText("已选择", {320, 180}, {300, 60});
    text.fontSize = 40;
    draw();
    const auto [left, right] = inkColumns(out, {170, 150, 300, 60});
    ASSERT_GE(left, 0);
    // Thirds of the ink found, not of the box, since the line is narrower than its box.
    const int third = (right - left) / 3;
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(countDiffering(out, {float(left + i * third), 150, float(third), 60}, kBack), 80)
            << "glyph " << i;
}

// When both ends are -1, the test checks that the ink is centred in the box instead.
struct AlignCase {
    Text::Align align;
    int left, right;  ///< where the ink should start or end, -1 for "anywhere"
};

class RenderTextAlign : public RenderUi, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(RenderTextAlign, PlacesTheLineInItsBox) {
    const AlignCase& c = GetParam();
    makeText("Level 12", {320, 180}, {400, 50}).alignment = c.align;
    draw();
    // The box covers columns 120 to 519, which are the ends expected for left and right alignment.
    const auto [left, right] = inkColumns(out, {120, 155, 400, 50});
    ASSERT_GE(left, 0);
    if (c.left >= 0) {
        EXPECT_NEAR(left, c.left, 6);
    }
    if (c.right >= 0) {
        EXPECT_NEAR(right, c.right, 6);
    }
    if (c.left < 0 && c.right < 0) {
        EXPECT_NEAR((left + right) / 2.0, 320, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(RenderCases, RenderTextAlign,
                         ::testing::Values(AlignCase{Text::Align::Left, 120, -1},
                                           AlignCase{Text::Align::Right, -1, 519},
                                           AlignCase{Text::Align::Center, -1, -1}));

TEST_F(RenderUi, TextTakesItsColourAndAlpha) {
    auto& text = makeText("HHH", {320, 180}, {400, 80});
    text.bold = true;
    text.fontSize = 48;
    text.color = Color(1, 0, 0, 0.5f);
    draw();
    // The fullest pixel is half red over the background.
    Rgb brightest = kBack;
    for (int y = 140; y < 220; ++y)
        for (int x = 120; x < 520; ++x)
            if (Rgb c = at(out, {float(x), float(y)}); c.r > brightest.r) brightest = c;
    EXPECT_TRUE(close(brightest, {138, 10, 20}, 12)) << brightest;
}

struct FillCase {
    float fill;
    bool disc;  ///< a round image (corner radius half its size) or the plain square
};

class RenderRadialFill : public RenderUi, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RenderRadialFill, CoversItsShareOfTheShapeClockwiseFromTheTop) {
    const FillCase& c = GetParam();
    const Rect box{220, 80, 200, 200};
    auto& image = makeImage({320, 180}, {200, 200}, Color(1, 1, 1));
    image.cornerRadius = c.disc ? 100.f : 0.f;
    image.type = Image::Type::Filled;
    draw();
    // The full shape is counted before fillAmount is set, and the part is judged against it. The
    // wide tolerance of 128 takes in edge pixels that are half covered, about (138, 138, 148), but
    // not the background.
    const int whole = countClose(out, box, {255, 255, 255}, 128);
    image.fillAmount = c.fill;
    draw();
    const int part = countClose(out, box, {255, 255, 255}, 128);
    EXPECT_NEAR(double(part) / whole, c.fill, 0.015) << part << " of " << whole;
    // A ray at a sweep angle inside the fill is lit, one past it is not.
    auto onRay = [&](float turns) {
        // Sine for x and cosine for y make the angle start at the top and run clockwise; a quarter
        // turn gives (380, 180). At 60 pixels from the centre the point is inside both the disc
        // and the square.
        const float a = turns * 2.f * 3.14159265f;
        return at(out, {320 + 60 * std::sin(a), 180 + 60 * std::cos(a)});
    };
    EXPECT_EQ(onRay(c.fill * 0.5f), (Rgb{255, 255, 255}));
    EXPECT_EQ(onRay(c.fill + (1 - c.fill) * 0.5f), kBack);
}

INSTANTIATE_TEST_SUITE_P(RenderCases, RenderRadialFill,
                         ::testing::Values(FillCase{0.3f, true}, FillCase{0.1f, true},
                                           FillCase{0.75f, true}, FillCase{0.25f, false},
                                           FillCase{0.5f, false}));

TEST_F(RenderUi, RadialFillSweepsASpritePicture) {
    // A round clock face in a square picture: the filled share of the disc follows the fill.
    auto face = Texture::make("clock", 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Measured from the texel's middle to the centre of the face. Texels outside the
            // circle are 0, alpha included, so the background shows through there.
            const float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
            face->at(x, y) = dx * dx + dy * dy < 32 * 32 ? packRGBA(0, 255, 0) : 0u;
        }
    auto& image = makeImage({320, 180}, {200, 200}, Color(1, 1, 1));
    image.sprite = face;
    image.type = Image::Type::Filled;
    const Rect box{220, 80, 200, 200};
    draw();
    const int whole = countClose(out, box, {0, 255, 0}, 100);
    image.fillAmount = 0.3f;
    draw();
    const int part = countClose(out, box, {0, 255, 0}, 100);
    EXPECT_GT(whole, 29000);  // pi * 100^2 is about 31400
    EXPECT_NEAR(double(part) / whole, 0.3, 0.015);
}

TEST_F(RenderUi, RoundedCornersCutTheCorners) {
    auto& image = makeImage({320, 180}, {200, 100}, Color(1, 0.5f, 0));
    // The image covers x 220 to 420 and y 130 to 230. The point (222, 132) is about 31 pixels from
    // the corner arc's centre at (244, 154), so a radius of 24 leaves it empty.
    image.cornerRadius = 24;
    draw();
    const Rgb orange{255, 128, 0};
    EXPECT_EQ(at(out, {222, 132}), kBack);   // bottom-left corner
    EXPECT_EQ(at(out, {417, 227}), kBack);   // top-right corner
    EXPECT_EQ(at(out, {222, 180}), orange);  // middle of the left edge
    EXPECT_EQ(at(out, {320, 228}), orange);  // middle of the top edge
    EXPECT_EQ(at(out, {320, 180}), orange);
}

TEST_F(RenderUi, ImageShowsItsSpriteTinted) {
    makeImage({320, 180}, {100, 60}, Color(1, 0, 0)).sprite = solidPicture(Color(1, 1, 1), 4, 4);
    draw();
    EXPECT_EQ(at(out, {320, 180}), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(out, {380, 180}), kBack);
}

TEST_F(RenderUi, HeldButtonIsDrawnDarker) {
    Image& image = makeImage({320, 180}, {160, 60}, Color(0.4f, 0.8f, 1));
    image.gameObject().AddComponent<Button>();
    draw();
    const Rgb idle = at(out, {320, 180});
    // The press takes effect in the step that the following draw() makes, and so does the release
    // further down.
    h.press({320, 180});
    draw();
    const Rgb held = at(out, {320, 180});
    h.release({320, 180});
    draw();
    const Rgb after = at(out, {320, 180});
    EXPECT_EQ(idle, rgb(Color(0.4f, 0.8f, 1)));
    // The idle colour adds up to 102 + 204 + 255 = 561, so the held one has to stay below 448.
    EXPECT_LT(held.r + held.g + held.b, (idle.r + idle.g + idle.b) * 8 / 10);
    EXPECT_EQ(after, idle);
}

TEST_F(RenderUi, LaterCanvasAndLaterChildDrawOnTop) {
    GameObject& front = makeCanvas();
    // Blue covers x 250 to 350 and red 290 to 390: 320 lies in both, while 380 lies in red alone
    // and proves that red was drawn at all.
    front.GetComponent<Canvas>()->sortingOrder = 5;
    makeElement(front, "front", {300, 180}, {100, 100}).AddComponent<Image>().color =
        Color(0, 0, 1);
    // Made after, on the canvas that sorts first: stays under the blue one.
    makeImage({340, 180}, {100, 100}, Color(1, 0, 0));
    draw();
    EXPECT_EQ(at(out, {320, 180}), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(out, {380, 180}), (Rgb{255, 0, 0}));
}

}  // namespace
