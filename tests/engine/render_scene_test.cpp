/*
 * Draws small scenes of balls, sprites, lines and quads into memory and checks single pixels of
 * the result. The RenderScene fixture holds a game harness and an offscreen renderer: a test
 * builds objects, calls draw(), which steps the game and renders one frame, and then reads colours
 * by scene position through pixel(). Changes to an object reach the picture with the next draw(),
 * so tests alternate between changing, drawing and reading. The draw order cases also replace the
 * shared list of sorting layers, which the fixture's destructor puts back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Renderers.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render_pixels.h"
#include "engine/scene/GameObject.h"
#include "helpers/Harness.h"

using namespace engine;
using namespace render_pixels;
using testing_support::Harness;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
const Color kBackground = Color::rgb255(10, 30, 20);

/// A headless game drawing into memory; the camera shows 36 pixels per scene unit.
class RenderScene : public ::testing::Test {
protected:
    RenderScene() : h(screenOf(kWidth, kHeight)), out(kWidth, kHeight) { makeCamera(kBackground); }
    // The layer list is static and outlives a test; without this reset the layers set by the draw
    // order cases would carry over into later tests.
    ~RenderScene() override { SortingLayers::set({"Default"}); }

    void draw() {
        h.step();
        out.render();
    }
    Rgb pixel(const Vec3& world) { return at(out, h.toScreen(world)); }

    Harness h;
    sdl::OffscreenRenderer out;
};

/// A picture of the sphere whose near half (around -z) is `front` and far half `back`.
std::shared_ptr<Texture> twoFacedBall(const Color& front, const Color& back) {
    // Columns 0 to 31 get `front` and 32 to 63 get `back`. Column 16, the middle of the front
    // half, faces -z, so the two borders between the halves lie a quarter turn to either side of
    // it.
    auto t = Texture::make("ball", 64, 32);
    const Rgb f = rgb(front), b = rgb(back);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            // Column 0.25 of the width is longitude -90 degrees: the -z side.
            const Rgb& c = x < t->width / 2 ? f : b;
            t->at(x, y) = packRGBA(std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b));
        }
    return t;
}

MeshRenderer& makeBall(const char* name, Vec3 at, float radius, std::shared_ptr<Texture> picture) {
    GameObject& g = GameObject::Create(name);
    g.transform().localPosition = at;
    auto& mesh = g.AddComponent<MeshRenderer>();
    mesh.radius = radius;
    mesh.material->mainTexture = std::move(picture);
    return mesh;
}

bool reddish(const Rgb& c) { return c.r > 150 && c.g < 70 && c.b < 70; }
bool bluish(const Rgb& c) { return c.b > 150 && c.r < 70 && c.g < 70; }

TEST_F(RenderScene, BallShowsTheFaceItsRotationTurnsToTheCamera) {
    auto picture = twoFacedBall(Color(1, 0, 0), Color(0, 0, 1));
    makeBall("unturned", {-3, 0, 0}, 1.f, picture);
    auto& turned = makeBall("turned", {3, 0, 0}, 1.f, picture);
    turned.transform().localRotation = Quat::euler(0, 180, 0);
    draw();
    EXPECT_TRUE(reddish(pixel({-3, 0, 0}))) << pixel({-3, 0, 0});
    EXPECT_TRUE(bluish(pixel({3, 0, 0}))) << pixel({3, 0, 0});
    // A quarter turn about the vertical axis brings the boundary of the halves to the middle.
    turned.transform().localRotation = Quat::euler(0, 90, 0);
    draw();
    // 0.4 units is 14 pixels from the centre, well inside the 36 pixel radius. Exactly one of the
    // two points has to be red; which one is left open.
    const Rgb left = pixel({2.6f, 0, 0}), right = pixel({3.4f, 0, 0});
    EXPECT_NE(reddish(left), reddish(right)) << left << " " << right;
}

TEST_F(RenderScene, BallEdgeIsRoundAndSoft) {
    makeBall("ball", {0, 0, 0}, 2.f, nullptr).material->color = Color(1, 1, 1);
    draw();
    const Vec2 centre = h.toScreen({0, 0, 0});
    // 2 units at 36 pixels each make 72. The loop probes 16 directions, 22.5 degrees apart, 3
    // pixels inside and 3 pixels outside that circle.
    const float radius = 2.f * 36.f;
    for (int k = 0; k < 16; ++k) {
        const float a = k * 3.14159265f / 8.f;
        const Vec2 dir{std::cos(a), std::sin(a)};
        EXPECT_FALSE(close(at(out, centre + dir * (radius - 3.f)), rgb(kBackground)))
            << "inside at angle " << k;
        EXPECT_EQ(at(out, centre + dir * (radius + 3.f)), rgb(kBackground)) << "outside at " << k;
    }
    // Along the silhouette some pixels are blends: neither the ball nor the background.
    int blended = 0;
    // These 64 points lie on the outline itself. One counts as blended when it is clearly off the
    // background but its red is still under 150.
    for (int k = 0; k < 64; ++k) {
        const float a = k * 3.14159265f / 32.f;
        const Rgb c = at(out, centre + Vec2{std::cos(a), std::sin(a)} * radius);
        if (!close(c, rgb(kBackground), 8) && c.r < 150) ++blended;
    }
    EXPECT_GT(blended, 8);
}

// Two overlapping sprites and the expected winner. Smaller z is nearer to the camera.
struct OrderCase {
    const char* name;
    const char* redLayer;
    int redOrder;
    float redZ;
    const char* greenLayer;
    int greenOrder;
    float greenZ;
    bool greenOnTop;
};

class RenderDrawOrder : public RenderScene, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RenderDrawOrder, DecidesWhichSpriteCovers) {
    const OrderCase& c = GetParam();
    SortingLayers::set({"Back", "Default", "Front"});
    auto makeSprite = [](const char* layer, int order, float z, Color colour) {
        GameObject& g = GameObject::Create("sprite");
        g.transform().localPosition = {0, 0, z};
        auto& s = g.AddComponent<SpriteRenderer>();
        s.color = colour;
        // Both sprites cover the same square around the origin, so the middle pixel shows the one
        // drawn last. Without a picture a sprite is a plain rectangle in its colour.
        s.size = {2, 2};
        s.sortingLayerName = layer;
        s.sortingOrder = order;
    };
    // The green one is made first, so creation order alone would put red on top.
    makeSprite(c.greenLayer, c.greenOrder, c.greenZ, Color(0, 1, 0));
    makeSprite(c.redLayer, c.redOrder, c.redZ, Color(1, 0, 0));
    draw();
    const Rgb middle = pixel({0, 0, 0});
    const Rgb expected = c.greenOnTop ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
    EXPECT_EQ(middle, expected) << c.name;
}

// The weaker criteria are set against the expected winner. In the first case red has the higher
// order (9 against 0) and the nearer z (-5 against 5), yet green wins by its layer. In the second,
// sorting the unknown layer with Back would leave red, the later made, on top. Test names use the
// index because the descriptions contain spaces, which GoogleTest names may not.
INSTANTIATE_TEST_SUITE_P(
    RenderCases, RenderDrawOrder,
    ::testing::Values(
        OrderCase{"later layer wins over order and depth", "Back", 9, -5, "Front", 0, 5, true},
        OrderCase{"unknown layer sorts as Default", "Back", 0, 0, "Nowhere", 0, 0, true},
        OrderCase{"higher order wins in a layer", "Default", 1, -5, "Default", 2, 5, true},
        OrderCase{"nearer wins at equal order", "Default", 0, 1, "Default", 0, -1, true},
        OrderCase{"later made wins when all is equal", "Default", 0, 0, "Default", 0, 0, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(RenderScene, LineCoversItsPathAndNothingBeside) {
    GameObject& g = GameObject::Create("line");
    g.transform().localPosition = {1, 1, 0};
    auto& line = g.AddComponent<LineRenderer>();
    // The positions are now relative to the object at (1, 1), so in the scene the path runs from
    // (-3, -1) up to (1, 3) and down to (5, -1).
    line.useWorldSpace = false;
    line.positions = {{-4, -2, 0}, {0, 2, 0}, {4, -2, 0}};
    // 7.2 pixels, so 3.6 to either side of the path. The point (1, 3.06) read at the end lies past
    // the square ends of both legs, so it takes a filled join to colour it.
    line.width = 0.2f;
    line.color = Color(1, 1, 1);
    line.material = std::make_shared<Material>();
    line.material->color = Color(1, 1, 0);
    draw();
    // Steps 1 to 19 leave out the ends and the bend; i = 10 gives (-1, 1) and (3, 1), the middles
    // of the legs. The point half a unit below the first leg is 12.7 pixels from it, measured
    // square to the 45 degree slope.
    for (int i = 1; i < 20; ++i) {
        const float f = i / 20.f;
        const Vec3 onFirst{1 - 4 + 4 * f, 1 - 2 + 4 * f, 0};
        const Vec3 onSecond{1 + 4 * f, 1 + 2 - 4 * f, 0};
        EXPECT_TRUE(close(pixel(onFirst), {255, 255, 0}, 40)) << i << " " << pixel(onFirst);
        EXPECT_TRUE(close(pixel(onSecond), {255, 255, 0}, 40)) << i << " " << pixel(onSecond);
        // Half a unit below the path (18 pixels, the line is 7 wide) is empty table.
        EXPECT_EQ(pixel(onFirst + Vec3{0, -0.5f, 0}), rgb(kBackground)) << i;
    }
    // The outer side of the bend is filled round, not notched.
    EXPECT_TRUE(close(pixel({1, 3.06f, 0}), {255, 255, 0}, 60)) << pixel({1, 3.06f, 0});
}

TEST_F(RenderScene, SpriteTurnsScalesAndTintsWithItsObject) {
    GameObject& g = GameObject::Create("stick");
    // The scale acts along the sprite's own x, before the turn: 2 x 0.25 units become 4 x 0.25 and
    // then stand upright from y = -2 to 2. Scaling after the turn would leave the points at 1.8
    // empty.
    g.transform().localScale = {2, 1, 1};
    g.transform().localRotation = Quat::euler(0, 0, 90);
    auto& s = g.AddComponent<SpriteRenderer>();
    s.sprite = solidPicture(Color(1, 1, 1));
    s.size = {2, 0.25f};
    s.color = Color(0, 0.5f, 1, 1);
    draw();
    // 4 units long after the scale, standing upright after the quarter turn.
    EXPECT_TRUE(close(pixel({0, 1.8f, 0}), {0, 128, 255})) << pixel({0, 1.8f, 0});
    EXPECT_TRUE(close(pixel({0, -1.8f, 0}), {0, 128, 255})) << pixel({0, -1.8f, 0});
    // This point would be covered if the stick still lay flat; the next one is just past its upper
    // end.
    EXPECT_EQ(pixel({1.0f, 0, 0}), rgb(kBackground));
    EXPECT_EQ(pixel({0, 2.3f, 0}), rgb(kBackground));
}

TEST_F(RenderScene, SpriteMirrorsByFlipOrNegativeScale) {
    auto picture = Texture::make("halves", 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture->at(x, y) = x < 4 ? packRGBA(255, 0, 0) : packRGBA(0, 0, 255);
    GameObject& g = GameObject::Create("sprite");
    auto& s = g.AddComponent<SpriteRenderer>();
    s.sprite = picture;
    s.size = {4, 2};
    draw();
    EXPECT_TRUE(reddish(pixel({-1, 0, 0})) && bluish(pixel({1, 0, 0})));
    s.flipX = true;
    draw();
    EXPECT_TRUE(bluish(pixel({-1, 0, 0})) && reddish(pixel({1, 0, 0})));
    // A negative scale mirrors too, and undoes the flip.
    g.transform().localScale = {-1, 1, 1};
    draw();
    EXPECT_TRUE(reddish(pixel({-1, 0, 0})) && bluish(pixel({1, 0, 0})));
}

TEST_F(RenderScene, QuadRepeatsItsPictureByTextureScaleAndOffset) {
    // Left half red, right half blue.
    auto picture = Texture::make("halves", 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture->at(x, y) = x < 4 ? packRGBA(255, 0, 0) : packRGBA(0, 0, 255);
    GameObject& g = GameObject::Create("strip");
    auto& quad = g.AddComponent<MeshRenderer>();
    quad.shape = MeshRenderer::Shape::Quad;
    quad.size = {8, 2};
    quad.material->mainTexture = picture;
    // The quad spans x = -4 to 4, so one repeat is 4 units wide and its colour bands are centred
    // on -3, -1, 1 and 3, the points read below.
    quad.material->mainTextureScale = {2, 1};
    draw();
    // Two repeats across 8 units: red, blue, red, blue, each 2 units wide.
    const float xs[4] = {-3, -1, 1, 3};
    for (int i = 0; i < 4; ++i) {
        const Rgb c = pixel({xs[i], 0, 0});
        EXPECT_TRUE(i % 2 == 0 ? reddish(c) : bluish(c)) << i << " " << c;
    }
    // Half a repeat of offset moves the picture by 2 units; the strip scrolls under it.
    quad.material->SetTextureOffset("_MainTex", {0.5f, 0});
    draw();
    for (int i = 0; i < 4; ++i) {
        const Rgb c = pixel({xs[i], 0, 0});
        EXPECT_TRUE(i % 2 == 0 ? bluish(c) : reddish(c)) << i << " " << c;
    }
}

TEST_F(RenderScene, InactiveAndDisabledRenderersDrawNothing) {
    GameObject& hidden = GameObject::Create("hidden");
    hidden.AddComponent<SpriteRenderer>().size = {3, 3};
    hidden.SetActive(false);
    GameObject& off = GameObject::Create("off");
    off.transform().localPosition = {4, 0, 0};
    off.AddComponent<MeshRenderer>().setEnabled(false);
    draw();
    EXPECT_EQ(pixel({0, 0, 0}), rgb(kBackground));
    EXPECT_EQ(pixel({4, 0, 0}), rgb(kBackground));
    // Showing the object again proves that the blank pixel came from SetActive(false) and not from
    // a sprite that is missing at this point.
    hidden.SetActive(true);
    draw();
    EXPECT_EQ(pixel({0, 0, 0}), (Rgb{255, 255, 255}));
}

TEST_F(RenderScene, FollowsTheScreenSize) {
    h.rt().setScreenSize(320, 200);
    draw();
    EXPECT_EQ(out.width(), 320);
    EXPECT_EQ(out.height(), 200);
    EXPECT_EQ(at(out, {160, 100}), rgb(kBackground));
}

TEST_F(RenderScene, BrokenPictureIsSkippedWithALogLine) {
    // The claimed size calls for 256 texels while the storage holds none, so reading by width and
    // height would run past its end.
    auto broken = std::make_shared<Texture>();
    broken->name = "broken";
    broken->width = 16;
    broken->height = 16;  // but no pixels
    GameObject& g = GameObject::Create("sprite");
    g.AddComponent<SpriteRenderer>().sprite = broken;
    draw();
    // A second frame meets the same texture again; the count of 1 below requires one log line in
    // total, not one a frame.
    draw();
    EXPECT_EQ(pixel({0, 0, 0}), rgb(kBackground));
    EXPECT_EQ(h.log().count("render: picture broken is 16x16 with 0 pixels; not drawn"), 1);
}

}  // namespace
