#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "game/spin_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDiameter = 2 * kBallRadius;

/// A point or direction in the table plane.
Vec3 plane(const Vec3& p) { return {p.x, p.y, 0}; }
Vec3 plane(Vec2 p) { return {p.x, p.y, 0}; }
Vec3 rotated(const Vec3& v, float degrees) {
    const float a = degrees * kPi / 180.f;
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), 0};
}
float degreesBetween(const Vec3& a, const Vec3& b) {
    return std::fabs(std::atan2(cross(a, b).z, dot(a, b))) * 180.f / kPi;
}
Vec2 flat(const Vec3& p) { return {p.x, p.y}; }

/// The object-ball path line as drawn: its start and end in the table plane.
struct PathLine {
    Vec3 from, to;
    Vec3 direction() const { return (to - from).normalized(); }
    float length() const { return (to - from).magnitude(); }
};
PathLine pathLine(const shot::Table& t) {
    const LineRenderer& line = *t.cue().lineRenderer3.get();
    return {plane(line.positions.at(0)), plane(line.positions.at(1))};
}

/// Table 1 with the cue ball and ball 1 alone, after the break.
struct OpenTable {
    shot::Table t;
    GameObject& object = t.ball(1);
    OpenTable() {
        t.parkAllBut({&object});
        GameManager::Instance().ballsStriked = true;
    }
};

struct Spin {
    const char* name;
    Vec2 onBall;  ///< the point tapped on the large ball
};
constexpr Spin kSpins[] = {{"Centre", {0, 0}},
                           {"Draw", {0, -spin::kReach}},
                           {"Follow", {0, spin::kReach}},
                           {"Left", {-spin::kReach, 0}},
                           {"Right", {spin::kReach, 0}}};
constexpr int kStrengths[] = {5, 20, 50};
constexpr float kCuts[] = {0, 15, -15, 30, -30, 45, -45, 60, -60, 70, -70};
/// Breaks in shards that each stay quick under the sanitizer: a shard plays two tables.
constexpr int kBreakShards = kTableCount / 2;
constexpr int kBreaksPerShard = 20;

/// One cut: the object ball sits near the middle of the table and is to leave along +x; the
/// cue ball comes in `cut` degrees off that line from half a unit short of the ghost ball,
/// which a gentle touch still reaches. Returns how far, in degrees, the object ball's first
/// motion strays from the path line.
float departureError(const Spin& spinChoice, int strength, float cut) {
    OpenTable o;
    shot::Table& t = o.t;
    const Vec3 objectAt = plane(t.layout().centre()) + Vec3{0.5f, 0};
    const Vec3 ghost = objectAt - Vec3{kDiameter, 0};
    const Vec3 incoming = rotated({1, 0}, cut);
    t.place(o.object, flat(objectAt));
    t.place(t.cueBall(), flat(ghost - incoming * 0.5f));
    t.h.step(2);
    if (spinChoice.onBall.x != 0 || spinChoice.onBall.y != 0) {
        spin::setSpin(t, spinChoice.onBall);
        EXPECT_FALSE(t.cue().trickShotAdd.approxZero());
    }
    t.aimAt(flat(ghost));
    EXPECT_TRUE(t.cue().ballCollideFirst);
    const Vec3 drawn = pathLine(t).direction();

    t.shoot(strength);
    Vec3 v;
    const bool met = t.h.runUntil(
        [&] {
            v = t.body(o.object).velocity();
            return !v.approxZero();
        },
        5.f);
    EXPECT_TRUE(met) << "cut " << cut;
    return met ? degreesBetween(drawn, plane(v)) : 180.f;
}

/// Where the last physics step left a ball: runs before every other behaviour's tick.
class LeftByStep : public Behaviour {
public:
    Ref<GameObject> ball;
    Vec3 position;
    void FixedUpdate() override {
        if (ball) position = ball->transform().position();
    }
};
/// Counts the ticks in which behaviours moved the ball before the next step: runs after them.
class MovesByCode : public Behaviour {
public:
    Ref<LeftByStep> step;
    int moves = 0;
    void FixedUpdate() override {
        if (step && step->ball &&
            distance(step->ball->transform().position(), step->position) > 1e-6f)
            ++moves;
    }
};
const MovesByCode& watchMovesByCode(GameObject& ball) {
    Runtime::current().setExecutionOrder<LeftByStep>(-1000);
    Runtime::current().setExecutionOrder<MovesByCode>(1000);
    GameObject& watch = GameObject::Create("MovesByCode");
    auto& step = watch.AddComponent<LeftByStep>();
    step.ball = &ball;
    step.position = ball.transform().position();
    auto& moves = watch.AddComponent<MovesByCode>();
    moves.step = &step;
    return moves;
}

struct DepartureCase {
    Spin spinChoice;
    int strength;
};
void PrintTo(const DepartureCase& c, std::ostream* out) {
    *out << c.spinChoice.name << " spin, strength " << c.strength;
}

class ShotPathLineDeparture : public ::testing::TestWithParam<DepartureCase> {};

}  // namespace

// Every cut the line can show, at gentle, medium and full power and with every spin the
// selector offers: the object ball leaves along the drawn line.
TEST_P(ShotPathLineDeparture, TheObjectBallLeavesAlongTheDrawnLine) {
    const DepartureCase& c = GetParam();
    float worst = 0, sum = 0;
    for (float cut : kCuts) {
        const float error = departureError(c.spinChoice, c.strength, cut);
        EXPECT_LT(error, 0.3f) << "cut " << cut;
        worst = std::max(worst, error);
        sum += error;
    }
    RecordProperty("mean_error_degrees", std::to_string(sum / float(std::size(kCuts))));
    RecordProperty("max_error_degrees", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Shot, ShotPathLineDeparture, ::testing::ValuesIn([] {
                             std::vector<DepartureCase> cases;
                             for (const Spin& s : kSpins)
                                 for (int strength : kStrengths) cases.push_back({s, strength});
                             return cases;
                         }()),
                         [](const auto& info) {
                             return std::string(info.param.spinChoice.name) +
                                    std::to_string(info.param.strength);
                         });

// The path line runs its full length, three centre distances, over open cloth, and stops
// where the struck ball would first meet a cushion or another ball.
TEST(ShotPathLine, ItStopsWhereTheStruckBallWouldMeetACushionOrABall) {
    struct Case {
        const char* name;
        float roomAhead;  ///< from ball 1 to the cushion ahead of it
        bool ballInTheWay;
    };
    for (const Case c :
         {Case{"open cloth", 3.f, false}, Case{"cushion", 0.6f, false}, Case{"ball", 3.f, true}}) {
        OpenTable o;
        shot::Table& t = o.t;
        GameObject& other = t.ball(2);
        const Vec3 objectAt = {t.layout().xMax - c.roomAhead, t.layout().centre().y};
        const Vec3 blocker = objectAt + Vec3{0.8f, 0.1f};
        t.place(o.object, flat(objectAt));
        t.place(other, c.ballInTheWay ? flat(blocker) : Vec2{50, 50});
        t.place(t.cueBall(), flat(objectAt - Vec3{1.2f, 0}));
        t.h.step(2);
        t.aimAt(flat(objectAt));
        ASSERT_TRUE(t.cue().ballCollideFirst) << c.name;
        const PathLine line = pathLine(t);

        EXPECT_NEAR(distance(line.from, objectAt), 0, 1e-4) << c.name;
        EXPECT_LT(degreesBetween(line.direction(), {1, 0}), 0.01f) << c.name;
        if (c.roomAhead < 1.f)  // the ball's centre stops a radius short of the nose
            EXPECT_NEAR(line.to.x, t.layout().xMax, 1e-3) << c.name;
        else if (c.ballInTheWay)  // the two balls touch there
            EXPECT_NEAR(distance(line.to, plane(blocker)), kDiameter, 1e-3) << c.name;
        else
            EXPECT_NEAR(line.length(), 3 * kDiameter, 1e-3) << c.name;
    }
}

// Full-power breaks on every table, aimed at a random ball of the rack and a random part
// of it: neither the tunnelling check nor the fast-ball guard moves the cue ball once the
// balls have met, nor before.
class ShotBreakTunnelling : public ::testing::TestWithParam<int> {};

TEST_P(ShotBreakTunnelling, AFullPowerBreakIsNeverSetBack) {
    std::mt19937 random{unsigned(GetParam())};
    int fixes = 0, moves = 0, armed = 0;
    for (int i = 0; i < kBreaksPerShard; ++i) {
        shot::Table t(2 * GetParam() + i % 2);
        const auto rack = t.objectBalls();
        std::uniform_int_distribution<size_t> anyBall(0, rack.size() - 1);
        std::uniform_real_distribution<float> across(-0.8f * kDiameter, 0.8f * kDiameter);
        const Vec3 white = t.cueBall().transform().position();
        const Vec3 ball = rack[anyBall(random)]->transform().position();
        const Vec3 toBall = plane(ball - white).normalized();
        t.aimAt(flat(ball + Vec3{-toBall.y, toBall.x} * across(random)));
        if (t.cue().ballCollideFirst) ++armed;
        const MovesByCode& watch = watchMovesByCode(t.cueBall());
        t.shoot(50);
        if (t.h.runUntil([] { return GameManager::Instance().firstBallTouched; }, 2.f))
            t.h.runFor(0.2f);
        fixes += t.logCount("fix pos");
        moves += watch.moves;
    }
    RecordProperty("armed_breaks", armed);
    RecordProperty("fix_pos", fixes);
    RecordProperty("moves_by_code", moves);
    EXPECT_GT(armed, kBreaksPerShard / 2) << "most breaks meet a ball first and arm the check";
    EXPECT_EQ(fixes, 0);
    EXPECT_EQ(moves, 0);
}

INSTANTIATE_TEST_SUITE_P(Shot, ShotBreakTunnelling, ::testing::Range(0, kBreakShards));

// A 30-degree cut into the top right corner, as a player sees it: the path line on the
// pocket before the hit, and the ball on that line after it. CUSHION_SCREENSHOTS=<folder>
// keeps the two pictures ("cut_before.png", "cut_after.png").
TEST(ShotPathLine, ACutShotRunsWhereItsLineWasDrawn) {
    shot::Table t(1);
    GameObject& one = t.ball(1);
    t.parkAllBut({&one});
    const Vec2 corner = t.pockets()[2];
    const Vec3 toPocket = rotated({1, 0, 0}, 35);
    const Vec3 object = plane(corner) - toPocket * 3.f;
    const Vec3 ghost = object - toPocket * kDiameter;
    const Vec3 cue = ghost - rotated(toPocket, -30) * 2.f;
    t.place(one, {object.x, object.y});
    t.place(t.cueBall(), {cue.x, cue.y});
    t.aimAt({ghost.x, ghost.y});
    const PathLine drawn = pathLine(t);

    const char* folder = std::getenv("CUSHION_SCREENSHOTS");
    sdl::SdlFrontend frontend;
    auto picture = [&](const std::string& name) {
        if (!folder) return;
        t.h.rt().setRenderer(frontend.makeOffscreenRenderer(t.h.rt()));
        t.h.step();
        EXPECT_TRUE(
            frontend.writeScreenshot(*t.h.rt().renderer(), std::string(folder) + "/" + name));
    };
    picture("cut_before.png");
    t.shoot(30);
    float furthestOff = 0;
    ASSERT_TRUE(t.h.runUntil(
        [&] {
            const Vec3 p = plane(one.transform().position());
            if (distance(p, object) > 1.2f) return true;
            furthestOff = std::max(
                furthestOff,
                distance(p, object + drawn.direction() * dot(p - object, drawn.direction())));
            return false;
        },
        5.f));
    picture("cut_after.png");
    EXPECT_LT(furthestOff, 0.005f) << "the ball runs on its line";
    EXPECT_TRUE(t.h.runUntil([&] { return one.tag == "Untagged"; }, 5.f)) << "and drops";
}
