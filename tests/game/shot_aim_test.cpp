#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "controls/ShotPowerScript.h"
#include "engine/render/Renderers.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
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
    dragOnTable(t, start, {-40, 0}, 12);
    const float fast = std::fabs(turned(before, cueAngle(t)));
    EXPECT_GT(fast, 60.f);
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
    shot::Table t(1);
    GameObject& five = t.ball(5);
    t.parkAllBut({&five});
    const Vec3 white = t.cueBall().transform().position();
    t.place(five, {white.x + 3.f, white.y + 0.25f});
    t.aimAt({white.x + 3.f, white.y + 0.1f});  // a cut: the cue ball glances off ball 5
    ASSERT_TRUE(t.cue().ballCollideFirst);
    t.shoot(40);

    // Wherever the cue ball runs after the contact, it is never pulled back to the ghost.
    Vec3 last = t.cueBall().transform().position();
    float worstJump = 0;
    const bool rested = t.h.runUntil(
        [&] {
            const Vec3 p = t.cueBall().transform().position();
            const float speed = t.body(t.cueBall()).velocity().magnitude();
            worstJump = std::max(worstJump, distance(p, last) - speed * 0.04f);
            last = p;
            return t.logCount("STOP - Data Sent") > 0;
        },
        30.f);
    ASSERT_TRUE(rested);
    EXPECT_LT(worstJump, 0.05f);
    EXPECT_LE(t.logCount("fix pos"), 1);
    EXPECT_EQ(t.cueBall().layer(), CueController::kWhiteBallLayer);
}

TEST(ShotAim, ACueBallPutDownByCodeStaysWhereItWasPut) {
    shot::Table t(1);
    // Across the table, through the rack: the anti-tunnelling sweep must not drag it back.
    const Vec2 far{t.layout().xMax - 0.5f, t.layout().centre().y};
    t.cueBall().transform().setPosition({far.x, far.y, 0});
    t.h.runFor(0.2f);
    EXPECT_NEAR(t.cueBall().transform().position().x, far.x, 1e-4);
}
