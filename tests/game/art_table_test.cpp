/*
 * Tests the pool table in two stages: first its computed geometry and the picture painted from it,
 * then the finished table in a rendered game scene. The geometry tests run on a wide and a tall
 * look. The scene tests build a level, draw one frame offscreen and sample pixels at points worked
 * out from the same geometry function, so light, shadow and colour are compared at known parts of
 * the table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "engine/render/Renderers.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "engine/render_pixels.h"
#include "engine/scene/GameObject.h"
#include "game/art_pixels.h"
#include "game/shot_support.h"
#include "scenes/Tables.h"
#include "scenes/art/table.h"

using namespace art_pixels;
using engine::Vec2;

namespace {

float len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Nose lines fall at 10.3 and 5.3 for this look, half the playing area plus one ball radius;
// fields not set here keep their defaults.
art::TableLook wideLook() {
    art::TableLook look;
    look.playW = 20.f;
    look.playH = 10.f;
    look.ballRadius = 0.3f;
    look.pixelsPerUnit = 24.f;
    return look;
}

// Starts from the wide look, so ball radius and resolution stay 0.3 and 24; the nose lines become
// 4.8 and 8.3.
art::TableLook tallLook() {
    art::TableLook look = wideLook();
    look.playW = 9.f;
    look.playH = 16.f;
    return look;
}

struct PocketCase {
    const char* name;
    art::TableLook look;
};

void PrintTo(const PocketCase& c, std::ostream* os) { *os << c.name; }

class ArtTableGeometry : public testing::TestWithParam<PocketCase> {};

TEST_P(ArtTableGeometry, CornerPocketsAtTheCornersAndMiddlePocketsOnTheLongSides) {
    const art::TableLook look = GetParam().look;
    const auto g = art::tableGeometry(look);
    const float r = look.ballRadius;
    EXPECT_FLOAT_EQ(g.noseHalf.x, look.playW / 2 + r);
    EXPECT_FLOAT_EQ(g.noseHalf.y, look.playH / 2 + r);
    EXPECT_EQ(g.tall, look.playH > look.playW);

    int corners = 0, middles = 0;
    for (const auto& p : g.pockets) {
        // Every hole lies just beyond the cushion line, inside the rails' outer edge.
        EXPECT_TRUE(std::abs(p.centre.x) > g.noseHalf.x - 1e-4f ||
                    std::abs(p.centre.y) > g.noseHalf.y - 1e-4f);
        EXPECT_LT(std::abs(p.centre.x), g.outerHalf.x);
        EXPECT_LT(std::abs(p.centre.y), g.outerHalf.y);
        if (p.corner) {
            ++corners;
            // For a ball radius of 0.3 the centre may sit up to 0.15 from each nose line, and the
            // hole's radius is 0.57.
            EXPECT_NEAR(std::abs(p.centre.x), g.noseHalf.x, 0.5f * r);
            EXPECT_NEAR(std::abs(p.centre.y), g.noseHalf.y, 0.5f * r);
            EXPECT_NEAR(p.radius, 1.9f * r, 0.01f);
        } else {
            ++middles;
            // Axes are swapped for tall tables so one set of checks serves both: along runs down
            // the long side, across measures out to it.
            const float along = g.tall ? p.centre.y : p.centre.x;
            const float across = g.tall ? std::abs(p.centre.x) : std::abs(p.centre.y);
            const float side = g.tall ? g.noseHalf.x : g.noseHalf.y;
            EXPECT_NEAR(along, 0.f, 1e-5f);
            EXPECT_NEAR(across, side, 0.6f * r);
            EXPECT_NEAR(p.radius, 1.7f * r, 0.01f);
        }
    }
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(middles, 2);
    // Listed clockwise from the top left.
    EXPECT_LT(g.pockets[0].centre.x, 0.f);
    // Scene y points up, so the first pocket has negative x and positive y. On a wide table the
    // order is top left, top middle, top right, then back along the bottom; on a tall one index 2
    // is the right middle pocket.
    EXPECT_GT(g.pockets[0].centre.y, 0.f);
    EXPECT_GT(g.pockets[2].centre.x, 0.f);
}

TEST_P(ArtTableGeometry, CushionsRunAlongTheNoseLinesBetweenThePocketMouths) {
    const art::TableLook look = GetParam().look;
    const auto g = art::tableGeometry(look);
    const float r = look.ballRadius;
    for (int i = 0; i < 6; ++i) {
        const auto& c = g.cushions[i];
        const auto& from = g.pockets[i];
        // Cushion i joins pocket i to the next one round, with 5 wrapping to 0; both arrays must
        // keep the same order.
        const auto& to = g.pockets[(i + 1) % 6];
        // The nose is on one of the four lines one ball radius beyond the playing area, and
        // the rubber lies outward of it.
        const bool horizontal = std::abs(c.inward.y) > 0.5f;
        const float nose = horizontal ? c.noseStart.y : c.noseStart.x;
        EXPECT_NEAR(std::abs(nose), horizontal ? g.noseHalf.y : g.noseHalf.x, 1e-4f);
        EXPECT_NEAR(horizontal ? c.noseEnd.y : c.noseEnd.x, nose, 1e-4f);
        // The top cushion of the wide table has its nose at 5.3 and a negative inward y, so the
        // product is negative; the bottom one flips both signs.
        EXPECT_LT((horizontal ? c.inward.y : c.inward.x) * nose, 0.f)
            << "inward points to the middle";
        const Vec2 back = c.backStart - c.noseStart;
        // Projecting onto the inward direction measures depth alone, so slanted cushion ends do
        // not affect it.
        EXPECT_NEAR(-(back.x * c.inward.x + back.y * c.inward.y), g.cushionWidth, 1e-4f);
        // It starts after the mouth of one pocket and stops before the next, leaving each
        // mouth wider than a ball.
        EXPECT_GT(len(c.noseStart - from.centre), from.radius);
        EXPECT_GT(len(c.noseEnd - to.centre), to.radius);
        EXPECT_GT(len(c.noseEnd - c.noseStart), 4 * r);
    }
    for (int i = 0; i < 6; ++i) {
        // (i + 5) % 6 is the cushion before i, wrapping from 0 to 5, so this is the gap at pocket
        // i: over 0.9 here for a ball 0.6 wide.
        const float mouth = len(g.cushions[i].noseStart - g.cushions[(i + 5) % 6].noseEnd);
        EXPECT_GT(mouth, 3.f * r) << "mouth of pocket " << i;
    }
}

TEST_P(ArtTableGeometry, PictureMatchesTheGeometry) {
    const art::TableLook look = GetParam().look;
    const auto g = art::tableGeometry(look);
    const auto t = art::tablePicture(look);
    EXPECT_NEAR(t->width, 2 * g.outerHalf.x * look.pixelsPerUnit, 1.f);
    EXPECT_NEAR(t->height, 2 * g.outerHalf.y * look.pixelsPerUnit, 1.f);
    EXPECT_FLOAT_EQ(t->pixelsPerUnit, look.pixelsPerUnit);
    // Scene points count from the table's middle with y up, while picture rows count from the top,
    // hence the minus sign for y. At 24 pixels per unit, one unit up is 24 rows less.
    auto pixel = [&](Vec2 scene) {
        return read(*t, int(t->width / 2.f + scene.x * look.pixelsPerUnit),
                    int(t->height / 2.f - scene.y * look.pixelsPerUnit));
    };
    for (const auto& p : g.pockets) EXPECT_TRUE(darkish(pixel(p.centre)));
    const Rgba8 cloth = pixel({0.f, 0.f});
    EXPECT_GT(cloth.g, cloth.r + 30);  // the default felt is green
    EXPECT_EQ(cloth.a, 255);
    // Samples the outer part of the top rail, at 0.3 of the half width so that the middle pocket
    // of a wide table is avoided.
    const float railMiddle = g.outerHalf.y - g.railWidth * 0.3f;
    const Rgba8 rail = pixel({g.noseHalf.x * 0.3f, railMiddle});
    EXPECT_GT(rail.r, rail.b + 20);  // wood
    EXPECT_EQ(read(*t, 0, 0).a, 0) << "rounded outer corners";
    EXPECT_EQ(hardAlphaSteps(*t), 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, ArtTableGeometry,
                         testing::Values(PocketCase{"wide", wideLook()},
                                         PocketCase{"tall", tallLook()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArtTable, TallTablesPutTheMiddlePocketsOnTheVerticalSides) {
    const auto g = art::tableGeometry(tallLook());
    ASSERT_TRUE(g.tall);
    EXPECT_FALSE(g.pockets[2].corner);
    EXPECT_FALSE(g.pockets[5].corner);
    EXPECT_GT(g.pockets[2].centre.x, g.noseHalf.x - 1e-4f);
    EXPECT_LT(g.pockets[5].centre.x, -g.noseHalf.x + 1e-4f);
    const auto wide = art::tableGeometry(wideLook());
    EXPECT_GT(wide.pockets[1].centre.y, wide.noseHalf.y - 1e-4f);
    EXPECT_LT(wide.pockets[4].centre.y, -wide.noseHalf.y + 1e-4f);
}

TEST(ArtTable, DegenerateLooksStillGiveAPicture) {
    art::TableLook look = wideLook();
    // The zero radius, negative resolution and million-unit width must still end in a picture that
    // has some width and stays within 4096 each way.
    look.ballRadius = 0.f;
    look.pixelsPerUnit = -5.f;
    look.playW = 1e6f;
    const auto t = art::tablePicture(look);
    EXPECT_GT(t->width, 0);
    EXPECT_LE(t->width, 4096);
    EXPECT_LE(t->height, 4096);
}

TEST(ArtTable, MaterialsAreOpaqueAndLitInTheMiddle) {
    const auto felt = art::feltTexture(engine::Color::rgb255(20, 110, 60), 200, 100);
    EXPECT_GT(read(*felt, 100, 50).g, read(*felt, 2, 2).g) << "brighter middle, darker edge";
    for (const auto& t : {felt, art::railTexture(300, 40, engine::Color::rgb255(110, 60, 30))})
        EXPECT_EQ(partialAlphaPixels(*t), 0);
    EXPECT_GT(partialAlphaPixels(*art::diamond()), 0);
    const auto pocket = art::pocketTexture();
    EXPECT_TRUE(darkish(read(*pocket, pocket->width / 2, pocket->height / 2)));
}

}  // namespace

// The table as a player sees it in the game scene ----------------------------------------

namespace {

using engine::Vec3;
using render_pixels::Rgb;

// The weights add up to 1, so a grey keeps its channel value and the thresholds below are on the
// same scale as the channels.
float luminance(const Rgb& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

/// Level `level`'s table at 1280 x 720 with its balls, cue and aiming lines put away, so only
/// the table and the room round it show.
class SeenTable {
public:
    explicit SeenTable(int level) : t(level) {
        t.parkAllBut({});
        // Moves the cue ball well away from the cloth, so no sample lands on it.
        t.place(t.cueBall(), {40, 30});
        for (const char* name : {"TargetLine", "Cue"})
            if (engine::GameObject* g = engine::GameObject::Find(name)) g->SetActive(false);
        // The renderer goes in before the step, because that step draws the one frame all later
        // samples are read from.
        t.h.rt().setRenderer(frontend_.makeOffscreenRenderer(t.h.rt()));
        t.h.step();
        renderer_ = static_cast<engine::sdl::OffscreenRenderer*>(t.h.rt().renderer());
        // With the variable set, the frame is also saved as a picture to look at; otherwise
        // nothing is written.
        if (const char* folder = std::getenv("CUSHION_SCREENSHOTS"))
            frontend_.writeScreenshot(*t.h.rt().renderer(), std::string(folder) + "/table_" +
                                                                std::to_string(level) + ".png");
    }

    /// The pixel at a point of the table (scene units from the centre of its playing area).
    Rgb at(Vec2 onTable) const {
        // Adds the layout's centre because the table need not lie at the scene origin.
        const Vec2 c = t.layout().centre();
        const Vec2 s = shot::screenOf(t.h, Vec3{c.x + onTable.x, c.y + onTable.y, 0});
        return render_pixels::at(renderer(), s);
    }
    float light(Vec2 onTable) const { return luminance(at(onTable)); }

    /// Where the table's parts lie, from its data.
    art::TableGeometry geometry() const {
        art::TableLook look;
        look.playW = t.layout().width();
        look.playH = t.layout().height();
        look.ballRadius = kBallRadius;
        return art::tableGeometry(look);
    }

    const engine::sdl::OffscreenRenderer& renderer() const { return *renderer_; }

    shot::Table t;

private:
    engine::sdl::SdlFrontend frontend_;
    const engine::sdl::OffscreenRenderer* renderer_ = nullptr;
};

class ArtTableSeen : public testing::TestWithParam<int> {};

TEST_P(ArtTableSeen, TheLampLightsTheMiddleOfTheClothMoreThanItsEdges) {
    SeenTable seen(GetParam());
    const auto g = seen.geometry();
    const float r = kBallRadius;
    // Across the cloth, clear of the cushions' shadows and the pockets' throats.
    const Vec2 inner{g.noseHalf.x - 2.f * r, g.noseHalf.y - 2.f * r};
    float brightest = 0.f;
    // Takes the brightest point of a grid over the middle half, so the check does not depend on
    // exactly where the light peaks.
    for (float fx = -0.5f; fx <= 0.5f; fx += 0.1f)
        for (float fy = -0.5f; fy <= 0.5f; fy += 0.1f)
            brightest = std::max(brightest, seen.light({inner.x * fx, inner.y * fy}));
    // Points at 0.6 and 0.4 of the way along keep clear of the corner and middle pockets.
    for (const Vec2 edge : {Vec2{inner.x * 0.6f, inner.y}, Vec2{-inner.x * 0.6f, -inner.y},
                            Vec2{inner.x, inner.y * 0.4f}, Vec2{-inner.x, -inner.y * 0.4f}}) {
        const float dim = seen.light(edge);
        EXPECT_GT(brightest, 1.3f * dim)
            << "lamp-lit middle " << brightest << ", cloth by the rail " << dim << " at (" << edge.x
            << ", " << edge.y << ")";
    }
}

TEST_P(ArtTableSeen, CushionNosesCatchTheLightAndShadeTheClothUnderThem) {
    SeenTable seen(GetParam());
    const auto g = seen.geometry();
    const float r = kBallRadius;
    for (int i = 0; i < 6; ++i) {
        const art::Cushion& c = g.cushions[size_t(i)];
        // A quarter of the way along the nose, so no jaw or pocket is near.
        const Vec2 nose = c.noseStart + (c.noseEnd - c.noseStart) * 0.25f;
        // The cloth reference is taken 2.5 ball radii in, beyond the 0.4 radius strip searched for
        // shadow.
        const float cloth = seen.light(nose + c.inward * (2.5f * r));
        float shadow = 1e9f, highlight = 0.f;
        // Searches a strip on the cloth side for its darkest point and one on the rubber side for
        // its brightest; starting at 0.02 skips the nose line itself.
        for (float d = 0.02f; d <= 0.4f * r; d += 0.01f)
            shadow = std::min(shadow, seen.light(nose + c.inward * d));
        for (float d = 0.02f; d <= 0.6f * g.cushionWidth; d += 0.01f)
            highlight = std::max(highlight, seen.light(nose - c.inward * d));
        EXPECT_GT(highlight, 1.3f * cloth)
            << "cushion " << i + 1 << ": nose " << highlight << ", cloth " << cloth;
        EXPECT_LT(shadow, 0.75f * cloth)
            << "cushion " << i + 1 << ": under the nose " << shadow << ", cloth " << cloth;
    }
}

TEST_P(ArtTableSeen, PocketLinersAreRoundedLeatherAroundADeepHole) {
    SeenTable seen(GetParam());
    const auto g = seen.geometry();
    const float clothLight = seen.light({0, 0});
    const Rgb cloth = seen.at({0, 0});
    for (int i = 0; i < 6; ++i) {
        const art::Pocket& p = g.pockets[size_t(i)];
        // Unit vector from the table's middle through the pocket; the length is not zero, as
        // pockets lie beyond the nose lines.
        const Vec2 outward = p.centre * (1.f / len(p.centre));
        const float deep = seen.light(p.centre);
        // Where the hole cuts into the rail the liner rolls over its edge: a lit lip over a
        // darker body, its colour clearly not the cloth's.
        float lip = 0.f, body = 1e9f;
        int unlikeCloth = 0, samples = 0;
        for (float f = 0.95f; f <= 1.3f; f += 0.025f) {
            const Rgb c = seen.at(p.centre + outward * (p.radius * f));
            lip = std::max(lip, luminance(c));
            body = std::min(body, luminance(c));
            ++samples;
            if (!render_pixels::close(c, cloth)) ++unlikeCloth;
        }
        EXPECT_LT(deep, 12.f) << "pocket " << i + 1;
        // With cloth at 100 the floor of 70 decides; with cloth at 200 the limit is 110.
        EXPECT_GT(lip, std::max(70.f, 0.55f * clothLight)) << "pocket " << i + 1;
        EXPECT_GT(lip, 2.5f * body) << "pocket " << i + 1 << ": lip " << lip << ", body " << body;
        // At least two thirds, in whole numbers: of 15 samples, 10 must differ from the cloth.
        EXPECT_GE(3 * unlikeCloth, 2 * samples) << "pocket " << i + 1;
    }
}

TEST_P(ArtTableSeen, ARoomSurroundsTheTable) {
    SeenTable seen(GetParam());
    const auto g = seen.geometry();
    const Rgb background = render_pixels::rgb(engine::Camera::main()->backgroundColor);
    // Just beyond the rails, above and below the table (the controls stand at its sides).
    int flat = 0, samples = 0;
    float lo = 1e9f, hi = 0.f;
    for (float fx = -0.9f; fx <= 0.9f; fx += 0.05f)
        for (const float y : {g.outerHalf.y + 0.25f, -g.outerHalf.y - 0.25f}) {
            const Rgb c = seen.at({g.outerHalf.x * fx, y});
            ++samples;
            // Flat means within 6 of the camera's background colour, so a single such sample fails
            // the test.
            if (render_pixels::close(c, background, 6)) ++flat;
            lo = std::min(lo, luminance(c));
            hi = std::max(hi, luminance(c));
        }
    EXPECT_EQ(flat, 0) << "of " << samples << " samples beside the rails";
    EXPECT_GT(hi - lo, 8.f) << "a floor, not one flat colour";
}

INSTANTIATE_TEST_SUITE_P(Levels, ArtTableSeen, testing::Values(1, 4, 11, 19));

}  // namespace
