/*
 * Checks the pool tables at three depths: the layouts read from the table files, the scene built
 * from them, and the pixels drawn. The layout tests compare loaded rectangles and racks with
 * measured figures and feed in broken files, expecting a logged reason and a playable substitute.
 * The scene tests start a shot::Table on a level and measure its balls, cushions, pockets, tube
 * and masks against that level's layout. Resources::setFolder is state shared by the whole
 * process, so a test that points it at a temporary folder must put the real one back before the
 * next test loads anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "engine/resources/Resources.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/LockZPosition.h"
#include "match/placementLimits.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

// The rules a rack must meet to be played: 1 to 15 balls, every centre inside the rectangle of
// ball centres, and no two balls overlapping. The ASSERTs return from this helper only, so a
// calling test carries on after a failure here.
void expectPlayable(const TableLayout& t, const std::string& which) {
    SCOPED_TRACE(which);
    ASSERT_GE(t.rack.size(), 1u);
    ASSERT_LE(t.rack.size(), 15u);
    auto inside = [&](Vec2 p) {
        // The slack of 1e-4 lets a ball sit exactly on a limit despite float rounding.
        return p.x >= t.xMin - 1e-4f && p.x <= t.xMax + 1e-4f && p.y >= t.yMin - 1e-4f &&
               p.y <= t.yMax + 1e-4f;
    };
    EXPECT_TRUE(inside(t.cueBall));
    for (size_t i = 0; i < t.rack.size(); ++i) {
        EXPECT_TRUE(inside(t.rack[i])) << "ball " << i + 1;
        // Starting each inner pass below i compares every pair once and never a ball with itself.
        // Balls that just touch are two radii apart, and the 1e-3 allows for rounding in the
        // rack's spacing.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(std::hypot(t.rack[i].x - t.rack[j].x, t.rack[i].y - t.rack[j].y),
                      2 * kBallRadius - 1e-3f);
    }
}

/// A resources folder holding one table file with `text`, for as long as it lives.
class TableFolder {
public:
    // dir_ is initialised before this body runs, so the path is ready here. The stream is a
    // temporary that closes at the end of its statement, which puts the text on disk before
    // anything loads it.
    explicit TableFolder(const std::string& text) {
        std::filesystem::create_directories(dir_ / "tables");
        std::ofstream(dir_ / "tables" / "table1.json") << text;
        Resources::setFolder(dir_);
    }
    // The real folder is restored before the temporary one is deleted, so the resources never
    // point at a folder that is gone.
    ~TableFolder() {
        Resources::setFolder(CUSHION_RESOURCES_DIR);
        std::filesystem::remove_all(dir_);
    }
    std::string path() const { return dir_.string(); }

private:
    // The process id keeps test processes running side by side apart. Two of these objects alive
    // in one process would share the folder, and the first to go would delete it for both.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("shot_tables_" + std::to_string(::getpid()));
};

}  // namespace

namespace {

/// The rectangle of ball centres on each pair of tables, as the tables were measured.
struct MeasuredLimits {
    // Table numbers that share the rectangle; the first entry covers four tables, the others two
    // each.
    std::vector<int> tables;
    float xMin, xMax, yMin, yMax;
};

const MeasuredLimits kMeasuredLimits[] = {
    {{0, 1, 6, 7}, -5.165136f, 5.202874f, -3.097622f, 1.804678f},
    {{2, 3}, -2.617926f, 2.247273f, -2.931256f, 1.640058f},
    {{4, 5}, -1.0013934f, 0.5739191f, -2.953603f, 1.640058f},
    {{8, 9}, -3.79368f, 3.395111f, -1.838948f, 0.5425022f},
    {{10, 11}, -3.735953f, 2.890714f, -2.865357f, 1.63131f},
    {{12, 13}, -4.454245f, 4.052359f, -2.34434f, 1.021462f},
    {{14, 15}, -2.372183f, 1.95843f, -2.936505f, 1.608155f},
    {{16, 17}, -3.905833f, 3.335943f, -2.216145f, 0.8545012f},
    {{18, 19}, -4.394811f, 3.920192f, -2.934318f, 1.64182f},
};

}  // namespace

// Loads every table by number and holds both the layout and the placement limits to the measured
// rectangle, so the two sources cannot drift apart unnoticed. The log is captured from the start
// because a table that falls back to the built-in rack shows itself by its message.
TEST(ShotTables, EveryTableFileLoadsOnItsPlacementLimits) {
    LogCapture log;
    Resources::setFolder(CUSHION_RESOURCES_DIR);
    int ballsOnLaterTables = 0, ballsOnEarlyTables = 0, tablesSeen = 0;
    for (const MeasuredLimits& m : kMeasuredLimits)
        for (int n : m.tables) {
            SCOPED_TRACE("table " + std::to_string(n));
            ++tablesSeen;
            const TableLayout t = loadTable(n);
            expectPlayable(t, "table " + std::to_string(n));
            EXPECT_FLOAT_EQ(t.xMin, m.xMin);
            EXPECT_FLOAT_EQ(t.xMax, m.xMax);
            EXPECT_FLOAT_EQ(t.yMin, m.yMin);
            EXPECT_FLOAT_EQ(t.yMax, m.yMax);
            // The drag is held to the same rectangle.
            const auto limits = placementLimits(n);
            ASSERT_TRUE(limits);
            EXPECT_FLOAT_EQ(limits->xMin, m.xMin);
            EXPECT_FLOAT_EQ(limits->xMax, m.xMax);
            EXPECT_FLOAT_EQ(limits->yMin, m.yMin);
            EXPECT_FLOAT_EQ(limits->yMax, m.yMax);
            (n <= 5 ? ballsOnEarlyTables : ballsOnLaterTables) += int(t.rack.size());
        }
    // Guards the measured list itself: 4 + 8 * 2 = 20 numbers are visited, so adding a table
    // without measuring it fails here.
    EXPECT_EQ(tablesSeen, kTableCount);
    // The numbers just below and just above the valid range, and one far beyond it, must give no
    // limits at all.
    for (int other : {-1, kTableCount, 99}) EXPECT_FALSE(placementLimits(other)) << other;
    expectPlayable(loadTutorialTable(), "tutorial");
    EXPECT_LE(loadTutorialTable().rack.size(), 2u);
    EXPECT_FALSE(log.contains("Table ")) << "no table fell back to the built-in one";
    // Later levels are harder: fuller racks.
    EXPECT_GT(ballsOnLaterTables / 14.f, ballsOnEarlyTables / 6.f);
}

TEST(ShotTables, AnUnusableTableFileIsReportedAndReplaced) {
    // Loaded before TableFolder redirects the resources, so the cases below are parsed against
    // table 1's own rectangle and not that of the broken file.
    const TableLayout area = loadTable(1);
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text breaks one rule, and the error must name it. Six triangle rows make 1+2+3+4+5+6 =
    // 21 balls; clusters of 10 and 6 are each allowed but make 16 together, so the limit holds for
    // the whole rack. The point (9, 0) lies past table 1's xMax of about 5.2. The last two have an
    // empty rack as well, yet the felt or cue ball must be what is reported.
    const Case cases[] = {
        {"{ not json", "not valid JSON"},
        {"[1, 2]", "one JSON object"},
        {R"({"cueBall": [-2, 0]})", "\"rack\" must be a list"},
        {R"({"cueBall": [-2, 0], "rack": [{"shape": "star", "at": [0, 0]}]})",
         "unknown rack shape"},
        {R"({"cueBall": [-2, 0], "rack": [{"shape": "triangle", "rows": 16, "at": [0, 0]}]})",
         "from 1 to 15"},
        {R"({"cueBall": [-2, 0], "rack": [{"shape": "triangle", "rows": 6, "at": [0, 0]}]})",
         "more than 15"},
        {R"({"cueBall": [-2, 0], "rack": [{"shape": "points", "at": [0, 0], "points": [[9, 0]]}]})",
         "ball 1 lies outside"},
        {R"({"cueBall": [-2, 0], "rack": [{"shape": "points", "at": [0, 0], "points": [[0, 0], [0.2, 0]]}]})",
         "ball 2 overlaps ball 1"},
        {R"({"cueBall": [0.1, 0], "rack": [{"shape": "triangle", "rows": 2, "at": [0, 0]}]})",
         "too close to the cue ball"},
        {R"({"cueBall": [-2, 0], "rack": [{"shape": "cluster", "count": 10, "at": [0, 0]},
                                        {"shape": "cluster", "count": 6, "at": [3, 0]}]})",
         "more than 15"},
        {R"({"felt": [300, 0, 0], "cueBall": [-2, 0], "rack": []})", "\"felt\""},
        {R"({"cueBall": "left", "rack": []})", "\"cueBall\" must be [x, y]"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseTable(c.text, area, error)) << c.text;
        // Only a fragment is matched, so the wording around it may change freely.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }

    TableFolder folder("{ \"rack\": [ oops");
    LogCapture log;
    const TableLayout fallback = loadTable(1);
    EXPECT_TRUE(
        log.contains("Table tables/table1: not valid JSON; playing a plain triangle instead"));
    EXPECT_EQ(fallback.rack.size(), 15u);
    expectPlayable(fallback, "built-in");
    // The layout is dropped because only the log matters here. The folder holds table1.json alone,
    // so table 2 is reported as missing rather than malformed.
    loadTable(2);
    EXPECT_TRUE(log.contains("Table tables/table2: the file is missing"));
}

TEST(ShotTables, ABrokenTableStillPlays) {
    // Declared before the table so that it is destroyed after it: the files stay in place for as
    // long as the scene runs.
    TableFolder folder("{]");
    shot::Table t(1, 1000, folder.path());
    EXPECT_EQ(t.objectBalls().size(), 15u);
    EXPECT_TRUE(t.h.log().contains("not valid JSON"));
    t.shoot(30);
    EXPECT_TRUE(t.waitForRest());
}

TEST(ShotTables, TheSceneBuildsTheChosenTableWithItsMarkersPocketsAndCushions) {
    // One table taller than it is wide (4, about 1.58 by 4.59) and one wider than tall (12, about
    // 8.51 by 3.37), so a mix-up of the axes shows.
    for (int level : {4, 12}) {
        SCOPED_TRACE(level);
        shot::Table t(level);
        const TableLayout& layout = t.layout();
        GameControllerScript& gc = *GameControllerScript::gameController.get();
        EXPECT_EQ(gc.Positions.size(), layout.rack.size());
        EXPECT_EQ(t.objectBalls().size(), layout.rack.size());
        // Rack index i is ball number i + 1, which ties the order in the file to the numbers on
        // the balls.
        for (size_t i = 0; i < layout.rack.size(); ++i) {
            GameObject& ball = t.ball(int(i) + 1);
            EXPECT_NEAR(ball.transform().position().x, layout.rack[i].x, 1e-4);
            EXPECT_NEAR(ball.transform().position().y, layout.rack[i].y, 1e-4);
            EXPECT_EQ(ball.tag, "Ball");
            EXPECT_EQ(ball.layer(), 10);
        }
        EXPECT_EQ(t.cueBall().layer(), 8);
        for (size_t n = 0; n < gc.tables.size(); ++n)
            EXPECT_EQ(gc.tables[n]->activeSelf(), int(n) == level);
        ASSERT_EQ(t.pockets().size(), 6u);

        // Swept from the middle, a ball meets every cushion with its centre on the limits.
        const Vec2 c = layout.centre();
        const Vec3 from{c.x, c.y, 0};
        // A layer mask with only bit 0 set, so the sweep passes over the balls, which are on
        // layers 8 and 10.
        const std::uint32_t cushions = 1u << 0;
        struct Ray {
            Vec3 dir;
            float expected;
        };
        const float lean = 0.3f;  // off the middle, clear of a middle pocket
        for (const Ray r :
             {Ray{{1, 0, 0}, layout.xMax - c.x}, Ray{{-1, 0, 0}, c.x - layout.xMin},
              Ray{{0, 1, 0}, layout.yMax - c.y}, Ray{{0, -1, 0}, c.y - layout.yMin}}) {
            // Swapping x and y of the direction gives the sideways axis: a sweep along +x starts
            // 0.3 higher, one along +y starts 0.3 further right.
            const Vec3 start = from + Vec3{r.dir.y, r.dir.x, 0} * lean;
            // The hit distance is how far the sphere's centre travels before its surface touches,
            // so it can be compared directly with the limits for ball centres. The reach of 20
            // exceeds the widest table, about 10.37, and triggers are ignored so that only solid
            // colliders stop the sweep.
            const auto hit = Physics::SphereCast(start, kBallRadius, r.dir, 20.f, cushions,
                                                 QueryTriggers::Ignore);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->gameObject->tag, "bumper");
            EXPECT_NEAR(hit->distance, r.expected, 1e-3);
        }
    }
}

TEST(ShotTables, NarrowTablesHaveTheirMiddlePocketsOnTheLongSides) {
    shot::Table t(4);
    const auto pockets = t.pockets();
    const Vec2 c = t.layout().centre();
    int onSides = 0;
    // A middle pocket on a long side is level with the centre and more than half the width away
    // from it. One in the middle of a short side would have the centre's x instead and not count.
    for (Vec2 p : pockets)
        if (std::fabs(p.y - c.y) < 1e-3f && std::fabs(p.x - c.x) > t.layout().width() / 2)
            ++onSides;
    EXPECT_EQ(onSides, 2);
}

// What stands round the table in play --------------------------------------------------

namespace {

/// The cushion rubber and the rails reach this far beyond the rectangle of ball centres.
constexpr float kToRailOuterEdge = 6 * kBallRadius;

struct Span {
    float low, high;
};

/// Where a flat picture (a sprite or a quad) on `g` lies along x or y in the scene.
Span spanOf(GameObject& g, bool alongX) {
    // Size times world scale gives the extent: a picture of size 2 at scale 0.5 placed at 3 spans
    // 2.5 to 3.5. Rotation is not considered. With neither renderer the span shrinks to the
    // object's position, and with both the mesh's size is used.
    Vec2 size{};
    if (auto* s = g.GetComponent<SpriteRenderer>()) size = s->size;
    if (auto* m = g.GetComponent<MeshRenderer>()) size = m->size;
    const Vec3 p = g.transform().position();
    const Vec3 scale = g.transform().lossyScale();
    const float middle = alongX ? p.x : p.y;
    const float half = alongX ? size.x * scale.x / 2 : size.y * scale.y / 2;
    return {middle - half, middle + half};
}

class ShotTablesSurroundings : public testing::TestWithParam<int> {};

TEST_P(ShotTablesSurroundings, TheTubeStandsBesideTheRightRailAndTheMasksFollowTheRails) {
    shot::Table t(GetParam());
    const TableLayout& l = t.layout();
    const float left = l.xMin - kToRailOuterEdge, right = l.xMax + kToRailOuterEdge;
    const float bottom = l.yMin - kToRailOuterEdge, top = l.yMax + kToRailOuterEdge;

    GameObject* tube = GameObject::Find("BallPots");
    ASSERT_NE(tube, nullptr);
    GameObject* channel = tube->transform().find("Channel");
    ASSERT_NE(channel, nullptr);
    const Span across = spanOf(*channel, true), along = spanOf(*channel, false);
    // Together the two bounds allow a gap of at most 0.1 between rail and tube, and practically no
    // overlap.
    EXPECT_GE(across.low, right - 1e-3f) << "clear of the rail at " << right;
    EXPECT_LE(across.low, right + 0.1f) << "against the rail at " << right;
    EXPECT_GE(along.low, bottom);
    EXPECT_LE(along.high, top);
    EXPECT_NEAR((along.low + along.high) / 2, l.centre().y, 0.1f);
    // Potted balls are put in at its top.
    const Vec3 entry = LockZPosition::widgetEntry();
    // The entry must be centred across the channel and within its top 0.3, so that a potted ball
    // starts inside the tube.
    EXPECT_NEAR(entry.x, (across.low + across.high) / 2, 1e-3f);
    EXPECT_GT(entry.y, along.high - 0.3f);
    EXPECT_LE(entry.y, along.high);
    // The fine-aim strip stands clear of it.
    GameObject* strip = GameObject::Find("FineAimStrip");
    ASSERT_NE(strip, nullptr);
    EXPECT_GT(spanOf(*strip, true).low, across.high) << "the fine-aim strip over the tube";

    GameObject* leftMask = GameObject::Find("CueHideLeft");
    GameObject* rightMask = GameObject::Find("CueHideRight");
    ASSERT_TRUE(leftMask && rightMask);
    EXPECT_NEAR(spanOf(*leftMask, true).high, left, 0.02f) << "within a pixel of the floor";
    // The right mask begins after the tube, not at the rail, or it would cover the potted balls.
    EXPECT_NEAR(spanOf(*rightMask, true).low, across.high, 0.05f) << "beyond the tube";
    // Top to bottom of the view.
    for (GameObject* mask : {leftMask, rightMask}) {
        const Span height = spanOf(*mask, false);
        // Screen y grows upward from the bottom edge, so a mask that starts below 0 and ends above
        // the screen height leaves no strip for the cue to show through. The x of 0 has no bearing
        // on this.
        EXPECT_LT(t.h.toScreen({0, height.low, 0}).y, 0.f) << mask->name;
        EXPECT_GT(t.h.toScreen({0, height.high, 0}).y, float(t.h.rt().screenHeight()))
            << mask->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShotTablesSurroundings, testing::Range(0, kTableCount));

/// The frame as drawn, row 0 at the top.
std::vector<std::uint32_t> frame(const sdl::OffscreenRenderer& r) {
    // Pixels are stored row by row, so (x, y) is at y * width + x; the cue test below indexes the
    // frame that way.
    std::vector<std::uint32_t> out;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) out.push_back(r.pixel(x, y));
    return out;
}

class ShotTablesCueMask : public testing::TestWithParam<int> {};

// Draws the same scene with and without the cue stick and takes the pixels that differ as the cue.
// This needs everything else to stand still between the two frames, hence the parked object balls.
TEST_P(ShotTablesCueMask, TheCueShowsOverTheRailAndNotBeyondIt) {
    shot::Table t(GetParam());
    const TableLayout& l = t.layout();
    t.parkAllBut({});
    sdl::SdlFrontend frontend;
    t.h.rt().setRenderer(frontend.makeOffscreenRenderer(t.h.rt()));
    const auto& renderer = *static_cast<sdl::OffscreenRenderer*>(t.h.rt().renderer());
    auto* stick = t.cue().cue->transform().find("CueStick")->GetComponent<SpriteRenderer>();

    // The butt reaches past the left rail when the cue aims right from near the left
    // cushion, and past the right rail (and the tube beside it) when it aims left.
    struct Side {
        // railX is the outer edge of the rail on the butt's side, maskX the edge past which the
        // cue must be hidden. On the left they coincide; on the right the tube lies between them.
        float ballX, aim, railX, maskX;
    };
    const float right = l.xMax + kToRailOuterEdge;
    const Span tube = spanOf(*GameObject::Find("BallPots")->transform().find("Channel"), true);
    for (const Side side :
         {Side{l.xMin + 0.5f, 0.f, l.xMin - kToRailOuterEdge, l.xMin - kToRailOuterEdge},
          Side{l.xMax - 0.5f, 180.f, right, tube.high + 0.03f}}) {
        SCOPED_TRACE(side.aim);
        const float y = l.centre().y + 0.7f;
        t.place(t.cueBall(), {side.ballX, y});
        t.aimAngle(side.aim);
        // The first side leaves the stick disabled, so it has to be switched on again before the
        // second is drawn.
        stick->setEnabled(true);
        t.h.step();
        const auto withCue = frame(renderer);
        stick->setEnabled(false);
        t.h.step();
        const auto withoutCue = frame(renderer);

        // Screen positions count up from the bottom but frame rows count down from the top: with a
        // height of 600, y = 200 becomes row 399.
        const int row = renderer.height() - 1 - int(shot::screenOf(t.h, {0, y, 0}).y);
        const int rail = int(shot::screenOf(t.h, {side.railX, y, 0}).x);
        const int mask = int(shot::screenOf(t.h, {side.maskX, y, 0}).x);
        const int wood =
            int(shot::screenOf(t.h, {side.railX + (side.aim == 0 ? 0.3f : -0.3f), y, 0}).x);
        int beyond = 0, over = 0, firstBeyond = renderer.width(), lastBeyond = -1;
        // Only 12 rows either side of the cue's line are searched, clamped so that the index stays
        // inside the frame.
        for (int py = std::max(row - 12, 0); py <= std::min(row + 12, renderer.height() - 1); ++py)
            for (int px = 0; px < renderer.width(); ++px) {
                const size_t i = size_t(py) * size_t(renderer.width()) + size_t(px);
                if (withCue[i] == withoutCue[i]) continue;
                // One pixel of tolerance at the mask's edge covers the rounding of positions to
                // whole pixels. On the right, pixels between the rail and the mask count neither
                // as beyond nor as wood.
                const bool outside = side.aim == 0 ? px < mask - 1 : px > mask + 1;
                const bool onWood =
                    side.aim == 0 ? px >= rail + 1 && px <= wood : px <= rail - 1 && px >= wood;
                if (outside) {
                    ++beyond;
                    firstBeyond = std::min(firstBeyond, px);
                    lastBeyond = std::max(lastBeyond, px);
                }
                if (onWood) ++over;
            }
        EXPECT_EQ(beyond, 0) << "cue pixels beyond the rail, x " << firstBeyond << " to "
                             << lastBeyond << " (the mask's edge at " << mask << ")";
        // Without this the check above would also pass if the cue were not drawn at all or never
        // reached the rail.
        EXPECT_GT(over, 20) << "cue pixels over the rail's wood";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShotTablesCueMask, testing::Values(1, 4, 11));

}  // namespace
