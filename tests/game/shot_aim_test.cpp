#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "controls/ShotPowerScript.h"
#include "engine/app/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "scenes/TableObjects.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

/// The cue's turn about the table normal, in degrees from -180 to 180.
float cueAngle(shot::Table& t) {
    float z = t.cue().cue->transform().eulerAngles().z;
    return z >= 180.f ? z - 360.f : z;
}

float turned(float from, float to) {
    float d = to - from;
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    return d;
}

/// A drag on the table, `stepPixels` a frame for `frames` frames from `start`.
void dragOnTable(shot::Table& t, Vec2 start, Vec2 stepPixels, int frames) {
    t.h.press(start);
    t.h.step();
    Vec2 at = start;
    for (int i = 0; i < frames; ++i) {
        at = {at.x + stepPixels.x, at.y + stepPixels.y};
        t.h.move(at);
        t.h.step();
    }
    t.h.release(at);
    t.h.step(3);
}

/// Runs after the cue controller in every physics tick, before the step, and notes the cue
/// ball as the tunnelling check left it.
class TickWatch : public Behaviour {
public:
    struct Tick {
        Vec3 cueBall;
        float speed;
        int layer;
        bool touched;  ///< the cue ball had met its first ball
        int fixes;     ///< "fix pos" lines so far
    };
    std::function<void()> onTick;
    void FixedUpdate() override { onTick(); }
};

void watchTicks(shot::Table& t, std::vector<TickWatch::Tick>& ticks) {
    Runtime::current().setExecutionOrder<TickWatch>(1000);
    auto& watch = GameObject::Create("TickWatch").AddComponent<TickWatch>();
    watch.onTick = [&t, &ticks] {
        GameObject& white = t.cueBall();
        ticks.push_back({white.transform().position(), t.body(white).velocity().magnitude(),
                         white.layer(), GameManager::Instance().firstBallTouched,
                         t.logCount("fix pos")});
    };
}

}  // namespace

TEST(ShotAim, ACastThatMeetsABallDrawsItsPathInThatBallsColour) {
    shot::Table t(1);
    GameObject& five = t.ball(5);
    t.parkAllBut({&five});
    const Vec3 white = t.cueBall().transform().position();
    t.place(five, {white.x + 3.f, white.y + 0.2f});
    t.aimAt({white.x + 3.f, white.y + 0.2f});

    CueController& cue = t.cue();
    EXPECT_TRUE(cue.ballCollideFirst);
    LineRenderer& path = *cue.lineRenderer3.get();
    EXPECT_TRUE(path.enabled());
    EXPECT_EQ(path.material, GameControllerScript::gameController->line3Materials[4]);
    // The ghost ball touches ball 5; the path runs from ball 5 three centre distances on.
    const Vec3 ghost = cue.circle->transform().position();
    EXPECT_NEAR(ghost.z, -3.f, 1e-6);
    const Vec3 h = five.transform().position();
    EXPECT_NEAR(std::hypot(ghost.x - h.x, ghost.y - h.y), 2 * kBallRadius, 1e-3);
    EXPECT_NEAR(path.positions[0].x, h.x, 1e-4);
    EXPECT_NEAR(path.positions[1].x, h.x + (h.x - ghost.x) * 3, 1e-3);
    EXPECT_NEAR(path.positions[1].y, h.y + (h.y - ghost.y) * 3, 1e-3);
    EXPECT_NEAR(cue.lineRenderer->positions[1].x, ghost.x, 1e-4);
}

TEST(ShotAim, ACastAtACushionHidesThePathAndClearsTheFirstBallFlag) {
    shot::Table t(1);
    GameObject& five = t.ball(5);
    t.parkAllBut({&five});
    const Vec3 white = t.cueBall().transform().position();
    t.place(five, {white.x + 3.f, white.y});
    t.aimAngle(0);
    ASSERT_TRUE(t.cue().ballCollideFirst);

    t.aimAngle(180);  // nothing between the cue ball and the left cushion
    CueController& cue = t.cue();
    EXPECT_FALSE(cue.ballCollideFirst);
    EXPECT_FALSE(cue.lineRenderer3->enabled());
    EXPECT_TRUE(cue.circle->GetComponentInChildren<LineRenderer>()->enabled());
    // The ghost ball rests against the cushion nose: its centre on the playing area's edge.
    EXPECT_NEAR(cue.circle->transform().position().x, t.layout().xMin, 1e-3);
}

TEST(ShotAim, FromTableTierSevenOnThePathLineStaysHidden) {
    GameManager::Instance().tableNumber = 7;
    shot::Table t(1);
    GameManager::Instance().tableNumber = 0;
    EXPECT_FALSE(GameManager::Instance().showTargetLines);
    t.aimAngle(0);  // at the apex of the rack
    EXPECT_TRUE(t.cue().ballCollideFirst);
    EXPECT_FALSE(t.cue().lineRenderer3->enabled());
}

TEST(ShotAim, ASlowDragAimsFinelyAndAFastOneSwingsTheCueRound) {
    shot::Table t(1);
    const Vec2 start = t.h.toScreen({3.f, -2.5f, 0});  // below and right of the cue ball
    float before = cueAngle(t);
    dragOnTable(t, start, {1, 0}, 30);
    const float slow = std::fabs(turned(before, cueAngle(t)));
    EXPECT_GT(slow, 0.01f);
    EXPECT_LT(slow, 2.f);

    before = cueAngle(t);
    dragOnTable(t, start, {-40, 0}, 4);  // 160 px: the full swing, short of a whole turn
    const float fast = std::fabs(turned(before, cueAngle(t)));
    EXPECT_GT(fast, 60.f);
    EXPECT_LT(fast, 120.f);
}

TEST(ShotAim, CirclingTheBallTurnsTheCueOneWay) {
    shot::Table t(1);
    const Vec3 white = t.cueBall().transform().position();
    const Vec2 ball = t.h.toScreen(white);
    // Rightward above the ball, then downward right of it, then leftward below it: a
    // clockwise circle on screen, and the cue turns clockwise all the way.
    struct Leg {
        Vec2 start, step;
    };
    for (const Leg leg :
         {Leg{{ball.x - 100, ball.y + 150}, {8, 0}}, Leg{{ball.x + 150, ball.y + 100}, {0, -8}},
          Leg{{ball.x + 100, ball.y - 150}, {-8, 0}}}) {
        const float before = cueAngle(t);
        dragOnTable(t, leg.start, leg.step, 20);
        EXPECT_LT(turned(before, cueAngle(t)), -0.5f);
    }
}

TEST(ShotAim, APressOnThePowerBarDoesNotTurnTheCue) {
    shot::Table t(1);
    const float before = cueAngle(t);
    const Vec2 knob = t.h.toScreen(t.bar().initialPos);
    dragOnTable(t, knob, {0, 3}, 20);  // upward: no pull, so no shot either
    EXPECT_FLOAT_EQ(cueAngle(t), before);
}

TEST(ShotAim, TheTunnellingCheckOnlySetsTheCueBallOntoItsGhostAndThenDisarms) {
    // A contact the physics misses: while the check is armed the cue ball is let through the
    // object balls, as a ball that passed its target within one step would be. A thin cut
    // at full power, so the cue ball is well inside ball 5 by the first tick past the ghost.
    [] {
        shot::Table t(1);
        GameObject& five = t.ball(5);
        t.parkAllBut({&five});
        const Vec3 white = t.cueBall().transform().position();
        t.place(five, {white.x + 3.f, white.y + 0.3f});
        t.aimAt({white.x + 3.f, white.y});
        ASSERT_TRUE(t.cue().ballCollideFirst);
        const Vec3 ghost = t.cue().circle->transform().position();
        const LineRenderer& path = *t.cue().lineRenderer3.get();
        const Vec3 drawn = (path.positions[1] - path.positions[0]).normalized();
        Physics::IgnoreLayerCollision(CueController::kArmedLayer, sceneLayer::kObjectBall);

        std::vector<TickWatch::Tick> ticks;
        watchTicks(t, ticks);
        t.shoot(50);
        ASSERT_TRUE(t.h.runUntil([&] { return !t.body(five).velocity().approxZero(); }, 2.f));
        const Vec3 v = t.body(five).velocity();
        ASSERT_TRUE(t.waitForRest());

        EXPECT_EQ(t.logCount("fix pos"), 1);
        const auto fixed = std::find_if(ticks.begin(), ticks.end(),
                                        [](const TickWatch::Tick& k) { return k.fixes > 0; });
        ASSERT_NE(fixed, ticks.end());
        EXPECT_NEAR(fixed->cueBall.x, ghost.x, 1e-4);
        EXPECT_NEAR(fixed->cueBall.y, ghost.y, 1e-4);
        EXPECT_EQ(fixed->layer, CueController::kWhiteBallLayer);
        ASSERT_NE(fixed, ticks.begin());
        EXPECT_EQ(std::prev(fixed)->layer, CueController::kArmedLayer);
        // Set back onto the ghost, it struck ball 5 there: ball 5 leaves along its path line.
        const float off = std::atan2(drawn.x * v.y - drawn.y * v.x, dot(drawn, v));
        EXPECT_LT(std::fabs(off) * 180.f / 3.14159265f, 0.3f);
    }();

    // Contacts the physics makes: the check disarms at the first one and never pulls the
    // cue ball back, whatever it meets next. Cuts off the apex of the rack at full power
    // send it on into the second row; a thin cut sends it off a lone ball.
    struct Case {
        bool rack;
        Vec2 aimOffset;  ///< from the apex, or from the lone ball
    };
    const auto play = [](const Case c) {
        shot::Table t(1);
        GameObject& apex = t.ball(1);
        if (!c.rack) {
            t.parkAllBut({&apex});
            const Vec3 white = t.cueBall().transform().position();
            t.place(apex, {white.x + 3.f, white.y});
        }
        const Vec3 target = apex.transform().position();
        t.aimAt({target.x + c.aimOffset.x, target.y + c.aimOffset.y});
        ASSERT_TRUE(t.cue().ballCollideFirst);
        std::vector<TickWatch::Tick> ticks;
        watchTicks(t, ticks);
        t.shoot(50);
        ASSERT_TRUE(t.waitForRest());

        EXPECT_EQ(t.logCount("fix pos"), 0) << "aim offset " << c.aimOffset.y;
        float worstJump = 0;
        int armedAfterContact = 0;
        for (size_t k = 0; k < ticks.size(); ++k) {
            if (ticks[k].touched && ticks[k].layer == CueController::kArmedLayer)
                ++armedAfterContact;
            if (k == 0) continue;
            const float reach = std::max(ticks[k - 1].speed, ticks[k].speed) * 0.02f * 1.5f;
            worstJump =
                std::max(worstJump, distance(ticks[k].cueBall, ticks[k - 1].cueBall) - reach);
        }
        EXPECT_LT(worstJump, 0.01f) << "aim offset " << c.aimOffset.y;
        EXPECT_EQ(armedAfterContact, 0);
        EXPECT_EQ(t.cueBall().layer(), CueController::kWhiteBallLayer);
    };
    for (const Case c : {Case{true, {0, 0.25f}}, Case{true, {0, -0.25f}}, Case{false, {0, -0.25f}}})
        play(c);
}

TEST(ShotAim, ACueBallPutDownByCodeStaysWhereItWasPut) {
    shot::Table t(1);
    // Across the table, through the rack: the anti-tunnelling sweep must not drag it back.
    const Vec2 far{t.layout().xMax - 0.5f, t.layout().centre().y};
    t.cueBall().transform().setPosition({far.x, far.y, 0});
    t.h.runFor(0.2f);
    EXPECT_NEAR(t.cueBall().transform().position().x, far.x, 1e-4);
}
