/*
 * Renders two large pictures, a full table with its HUD and a close-up of the sixteen balls, and
 * saves them as PNG files. Helpers build the pieces: makeBall() pairs a ball with its shadow,
 * while makeImage(), makeLabel() and makeButton() add elements to a canvas. A test creates the
 * harness and camera first, then the scene, steps the game, renders, and hands the renderer to
 * save(). The pixel checks that follow are coarse and look for the presence of balls and text, not
 * for exact colours.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render_pixels.h"
#include "helpers/Harness.h"
#include "scenes/art/balls.h"
#include "scenes/art/cues.h"
#include "scenes/art/hud.h"
#include "scenes/art/icons.h"
#include "scenes/art/table.h"

using namespace engine;
using namespace render_pixels;
using testing_support::Harness;

/// Pictures of the renderer at work with the game's own art, written next to the game binary
/// under screenshots/ for a person to look at; the checks here only make sure they hold what
/// they should.
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::filesystem::path screenshotFolder() {
    return std::filesystem::path(CUSHION_BINARY_PATH).parent_path() / "screenshots";
}

const std::array<std::shared_ptr<Texture>, 16>& ballPictures() {
    // Built on the first call and kept for the rest of the run, so both tests share the same
    // sixteen textures. The index is the ball number, 0 to 15.
    static const auto pictures = [] {
        std::array<std::shared_ptr<Texture>, 16> p;
        for (int i = 0; i < 16; ++i) p[i] = art::ballTexture(i);
        return p;
    }();
    return pictures;
}

/// A ball with its shadow just behind it, as the game scene builds them.
GameObject& makeBall(int number, Vec3 at, float radius, const Vec3& euler) {
    static const auto highlight = art::ballHighlight();
    static const auto shadow = art::ballShadow();
    GameObject& shade = GameObject::Create("shadow");
    // The sideways shift grows with the ball: 0.06 units at radius 0.25, 0.144 at radius 0.6. The
    // step of 0.04 in z is fixed and puts the shadow farther from the camera than its ball.
    shade.transform().localPosition =
        at + Vec3{0.06f * radius / 0.25f, -0.06f * radius / 0.25f, 0.04f};
    auto& s = shade.AddComponent<SpriteRenderer>();
    s.sprite = shadow;
    s.size = {radius * 2.6f, radius * 2.6f};

    GameObject& ball = GameObject::Create("Ball" + std::to_string(number));
    ball.transform().localPosition = at;
    ball.transform().localRotation = Quat::euler(euler);
    auto& mesh = ball.AddComponent<MeshRenderer>();
    mesh.radius = radius;
    mesh.material->mainTexture = ballPictures()[number];
    mesh.overlay = highlight;
    return ball;
}

/// Turns that show each ball from a different side, most with the number in view.
Vec3 turnOf(int i) {
    // For i from 0 up, the angles stay within -35 to 34, 30 to 149 and -45 to 44 degrees; i = 4
    // gives (-13, 98, -19). A negative i would leave these ranges, since % keeps the sign.
    return {float((i * 23) % 70 - 35), 90.f + float((i * 47) % 120 - 60), float(i * 29 % 90 - 45)};
}

Image& makeImage(GameObject& parent, Vec2 centre, Vec2 size, std::shared_ptr<Texture> sprite,
                 Color color = Color::white()) {
    auto& image = makeElement(parent, "image", centre, size).AddComponent<Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    return image;
}

Text& makeLabel(GameObject& parent, const std::string& s, Vec2 centre, Vec2 size, int fontSize) {
    auto& text = makeElement(parent, "label", centre, size).AddComponent<Text>();
    text.text = s;
    text.fontSize = fontSize;
    return text;
}

GameObject& makeButton(GameObject& canvas, const std::string& label, Vec2 centre, Color colour) {
    Image& back = makeImage(canvas, centre, {180, 64}, art::roundedPanel(180, 64, 18, colour));
    back.gameObject().AddComponent<Button>();
    // The text is a child of the image, placed from the image's corner: (90, 32) is the middle of
    // 180 x 64. The returned object is the one that carries the Button.
    auto& text = makeElement(back.gameObject(), "text", {90, 32}, {180, 64}).AddComponent<Text>();
    text.text = label;
    text.fontSize = 30;
    text.bold = true;
    return back.gameObject();
}

void save(const sdl::OffscreenRenderer& out, const std::string& name) {
    std::filesystem::create_directories(screenshotFolder());
    const auto path = screenshotFolder() / name;
    // A failed ASSERT leaves save() but not the test that called it. It stands before file_size(),
    // which throws if the file does not exist.
    ASSERT_TRUE(out.writePng(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

TEST(RenderShowcase, TableWithBallsCueLinesAndHud) {
    Harness h(screenOf(kWidth, kHeight));
    makeCamera(Color::rgb255(16, 20, 24), 6.f);

    art::TableLook look;
    look.pixelsPerUnit = 60;
    const art::TableGeometry table = art::tableGeometry(look);
    GameObject& tableObject = GameObject::Create("Table");
    // Behind the balls at z = 0 and their shadows at 0.04.
    tableObject.transform().localPosition = {0, 0, 1};
    auto& felt = tableObject.AddComponent<SpriteRenderer>();
    felt.sprite = art::tablePicture(look);
    felt.size = {table.outerHalf.x * 2, table.outerHalf.y * 2};

    // All sixteen balls large on the left, a rack at playing size on the right.
    for (int i = 0; i < 16; ++i)
        makeBall(i, {-6.6f + (i % 4) * 1.45f, 2.4f - (i / 4) * 1.45f, 0}, 0.6f, turnOf(i));
    const float r = look.ballRadius;
    // Rows of 1 to 5 balls use up the numbers 1 to 15. Neighbours in a row are 2.02 radii apart,
    // and so, nearly, are neighbours in adjacent rows: the root of 1.75² + 1.01² is about 2.02.
    // The balls therefore sit close without touching.
    int n = 1;
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k <= row; ++k, ++n)
            makeBall(n, {4.f + row * r * 1.75f, (k - row * 0.5f) * r * 2.02f, 0}, r, turnOf(n + 3));
    const Vec3 cueBall{0.5f, -0.6f, 0};
    makeBall(0, cueBall, r, {0, 90, 0});

    // The aim line with its bend off the first object ball, and the ring round the cue ball.
    auto& aim = GameObject::Create("TargetLine").AddComponent<LineRenderer>();
    aim.positions = {cueBall + Vec3{0, 0, -3}, {3.55f, -0.12f, -3}, {4.6f, 1.8f, -3}};
    aim.width = 0.05f;
    aim.color = Color(1, 1, 1, 0.85f);
    GameObject& ringObject = GameObject::Create("Circle");
    ringObject.transform().localPosition = cueBall + Vec3{0, 0, -3};
    auto& ring = ringObject.AddComponent<LineRenderer>();
    ring.useWorldSpace = false;
    // 21 points at 18 degree steps run from 20 to 380 degrees, so the last falls on the first and
    // closes the ring.
    for (int i = 0; i <= 20; ++i) {
        const float a = (20.f + i * 18.f) * 3.14159265f / 180.f;
        ring.positions.push_back({std::sin(a) * r * 0.95f, std::cos(a) * r * 0.95f, 0});
    }
    ring.width = 0.03f;
    ring.color = Color(1, 1, 1, 0.9f);

    // The cue behind the cue ball, turned to aim at the rack.
    GameObject& cue = GameObject::Create("cue");
    const float cueLength = 7.f;
    const Vec3 toRack = (Vec3{3.55f, -0.12f, 0} - cueBall).normalized();
    // The position is the middle of the cue, so it is set back by half the length, the ball's
    // radius and a gap of 0.15 between tip and ball. The direction (3.05, 0.48) gives a turn of
    // about 8.9 degrees.
    cue.transform().localPosition = cueBall - toRack * (cueLength / 2 + r + 0.15f) + Vec3{0, 0, -2};
    cue.transform().localRotation =
        Quat::euler(0, 0, std::atan2(toRack.y, toRack.x) * 180.f / 3.14159265f);
    auto& cueSprite = cue.AddComponent<SpriteRenderer>();
    cueSprite.sprite = art::cueTexture(2);
    cueSprite.size = {cueLength, cueLength * art::kCueTextureHeight / art::kCueTextureWidth};

    // The fine-aim wheel, its picture scrolled part of a turn.
    GameObject& wheel = GameObject::Create("offsetRotate");
    wheel.transform().localPosition = {-9.7f, -1.f, -1};
    auto& strip = wheel.AddComponent<MeshRenderer>();
    strip.shape = MeshRenderer::Shape::Quad;
    strip.size = {0.5f, 4.f};
    strip.material->mainTexture = art::aimStrip();
    // The picture repeats twice over the 4 unit height, so the offset of 0.37 moves it by 0.74
    // units.
    strip.material->mainTextureScale = {1, 2};
    strip.material->SetTextureOffset("_MainTex", {0, 0.37f});

    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().stretch();
    // Later children are drawn over earlier ones, so a backing panel is added before its label,
    // the ring before the heart and the power bar before its knob.
    makeImage(canvas, {640, 676}, {520, 64}, nullptr, Color(0, 0, 0, 0.55f)).cornerRadius = 20;
    makeLabel(canvas, "Player 1 turn 已选择", {640, 676}, {520, 64}, 32);
    Image& clock =
        makeImage(canvas, {90, 640}, {110, 110}, art::clockRing(), Color::rgb255(80, 220, 90));
    clock.type = Image::Type::Filled;
    clock.fillAmount = 0.3f;
    makeImage(canvas, {90, 640}, {76, 76}, art::heartIcon());
    Image& disc = makeImage(canvas, {1190, 640}, {100, 100}, nullptr, Color::rgb255(240, 180, 40));
    disc.cornerRadius = 50;
    disc.type = Image::Type::Filled;
    disc.fillAmount = 0.3f;
    makeImage(canvas, {1235, 360}, {50, 400}, art::powerBarTexture());
    makeImage(canvas, {1235, 480}, {80, 40}, art::powerKnob());
    makeImage(canvas, {60, 60}, {72, 72}, art::pauseIcon());
    makeImage(canvas, {1000, 646}, {48, 48}, art::coinIcon());
    makeLabel(canvas, "250", {1060, 646}, {80, 48}, 30).alignment = Text::Align::Left;
    GameObject& restart = makeButton(canvas, "Restart", {520, 50}, Color::rgb255(40, 110, 200));
    makeButton(canvas, "Next", {760, 50}, Color::rgb255(40, 110, 200));

    // Hold the restart button down so it shows its pressed look.
    h.step();
    // No release follows, so the button is still held when the frame is rendered.
    h.press({520, 50});
    h.step();
    ASSERT_TRUE(restart.GetComponent<Button>()->pressed());

    sdl::OffscreenRenderer out(kWidth, kHeight);
    out.render();
    save(out, "showcase.png");
    const Rgb cueBallMiddle = at(out, h.toScreen(cueBall));
    EXPECT_GT(cueBallMiddle.r + cueBallMiddle.g + cueBallMiddle.b, 3 * 180) << cueBallMiddle;
    // The reference pixel at x = 390 lies on the panel, which starts at 380, but left of the
    // counted area. More than 500 pixels far from its colour indicate that the label was drawn.
    EXPECT_GT(countDiffering(out, {400, 650, 480, 52}, at(out, {390, 676}), 60), 500);
}

TEST(RenderShowcase, BallsCloseUp) {
    Harness h(screenOf(kWidth, kHeight));
    makeCamera(Color::rgb255(40, 40, 48), 3.f);
    for (int i = 0; i < 16; ++i)
        makeBall(i, {-4.65f + (i % 8) * 1.33f, i < 8 ? 1.2f : -1.2f, 0}, 0.6f, turnOf(i));
    sdl::OffscreenRenderer out(kWidth, kHeight);
    h.step();
    out.render();
    save(out, "balls.png");
    for (int i = 0; i < 16; ++i) {
        // Has to repeat the placement used above. Ball 9, for example, is in column 1 of the lower
        // row, at (-3.32, -1.2).
        const Vec3 centre{-4.65f + (i % 8) * 1.33f, i < 8 ? 1.2f : -1.2f, 0};
        EXPECT_FALSE(close(at(out, h.toScreen(centre)), {40, 40, 48}, 10)) << "ball " << i;
    }
}

}  // namespace
