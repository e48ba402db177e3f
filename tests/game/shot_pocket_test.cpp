#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/app/Runtime.h"
#include "engine/render/Renderers.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

bool atWidgetEntry(GameObject& ball) {
    return distance(ball.transform().position(), LockZPosition::widgetEntry()) < 0.02f;
}

/// Steps until `ball` has been placed at the potted-ball widget's entry; the game time then.
std::optional<float> waitForPlacement(shot::Table& t, GameObject& ball, float maxSeconds) {
    if (!t.h.runUntil([&] { return atWidgetEntry(ball); }, maxSeconds)) return std::nullopt;
    return t.h.time();
}

/// Records, before the match controller handles it, whether the level-complete flag is up.
class FlagWatch : public Behaviour {
public:
    int raisedFrames = 0;
    void Update() override {
        if (GlobalGameHandler::LevelCompleteFlag) ++raisedFrames;
    }
};

/// Sets up a straight pot of ball `n` into the top middle pocket of table 1.
void stageStraightPot(shot::Table& t, GameObject& ball) {
    t.parkAllBut({&ball});
    const Vec2 pocket = t.pockets()[1];
    t.place(ball, {pocket.x, pocket.y - 1.2f});
    t.place(t.cueBall(), {pocket.x, pocket.y - 3.0f});
    t.aimAt({pocket.x, pocket.y - 1.2f});
}

}  // namespace

TEST(ShotPocket, AStraightShotPotsTheBallIntoTheTube) {
    shot::Table t(1);
    GameObject& one = t.ball(1);
    stageStraightPot(t, one);
    t.shoot(12);
    ASSERT_TRUE(t.h.runUntil([&] { return one.tag == "Untagged"; }, 5.f)) << "ball 1 dropped";
    const float pottedAt = t.h.time();
    EXPECT_EQ(GlobalGameHandler::ballNumber, 1);
    EXPECT_TRUE(GlobalGameHandler::isballPocket);
    EXPECT_FALSE(one.GetComponent<LockZPosition>()->ballActive);
    EXPECT_EQ(one.transform().parent(),
              &GameControllerScript::gameController->ballpots->gameObject());
    // Stopped on the lip, then seen dropping into the middle of the hole, shrinking.
    EXPECT_EQ(t.body(one).velocity(), Vec3::zero());
    t.h.runFor(0.35f);
    EXPECT_EQ(one.transform().localScale, (Vec3{0.33f, 0.33f, 0.33f}));
    const Vec2 pocket = t.pockets()[1];
    EXPECT_NEAR(one.transform().position().x, pocket.x, 1e-3);
    EXPECT_NEAR(one.transform().position().y, pocket.y, 1e-3);
    EXPECT_EQ(t.logCount("Move Position"), 0);

    const auto placedAt = waitForPlacement(t, one, 6.f);
    ASSERT_TRUE(placedAt);
    EXPECT_GE(*placedAt - pottedAt, 3.5f - 1e-3f);
    EXPECT_LT(*placedAt - pottedAt, 3.5f + 0.05f);
    EXPECT_TRUE(one.GetComponent<MeshRenderer>()->enabled());

    // It rolls down the tube and comes to rest at its foot, still shown.
    t.h.runFor(4.f);
    const Vec3 p = one.transform().position();
    EXPECT_LT(p.y, LockZPosition::widgetEntry().y - 3.5f);
    EXPECT_NEAR(p.x, LockZPosition::widgetEntry().x, 0.05f);
    EXPECT_LT(t.body(one).velocity().magnitude(), 0.05f);
    EXPECT_TRUE(one.activeInHierarchy());
    EXPECT_EQ(t.logCount("AUDIO STOP"), 1);
}

TEST(ShotPocket, PottedBallsEnterTheTubeAtLeastTwoSecondsApart) {
    shot::Table t(1);
    GameObject& one = t.ball(1);
    GameObject& two = t.ball(2);
    t.parkAllBut({&one, &two});
    const auto pockets = t.pockets();
    // Dropped straight onto two pockets half a second apart.
    t.place(one, pockets[0]);
    t.h.runUntil([&] { return one.tag == "Untagged"; }, 1.f);
    const float firstPot = t.h.time();
    t.h.runFor(0.5f);
    t.place(two, pockets[2]);
    t.h.runUntil([&] { return two.tag == "Untagged"; }, 1.f);
    EXPECT_EQ(GlobalGameHandler::ballNumber, 2);

    const auto firstIn = waitForPlacement(t, one, 5.f);
    ASSERT_TRUE(firstIn);
    EXPECT_NEAR(*firstIn - firstPot, 3.5f, 0.05f);
    const auto secondIn = waitForPlacement(t, two, 5.f);
    ASSERT_TRUE(secondIn);
    EXPECT_NEAR(*secondIn - *firstIn, 2.f, 0.05f)
        << "spaced from the first, not 3.5 s after its pot";
    EXPECT_EQ(t.logCount("Show message with delay"), 1);
}

TEST(ShotPocket, APottedCueBallRecordsTheFault) {
    shot::Table t(1);
    t.parkAllBut({});
    const Vec2 corner = t.pockets()[2];  // top right
    t.place(t.cueBall(), {corner.x - 1.5f, corner.y - 1.5f});
    t.aimAt(corner);
    GameManager::Instance().ballsStriked = true;  // past the break, whose own fault would win
    t.shoot(10);
    ASSERT_TRUE(t.h.runUntil([] { return LockZPosition::isStiger; }, 5.f));
    GameManager& gm = GameManager::Instance();
    EXPECT_TRUE(gm.wasFault);
    EXPECT_EQ(gm.faultMessage, "You poted cue ball");
    EXPECT_TRUE(GlobalGameHandler::WhiteBallPoted);
    EXPECT_FALSE(t.cueBall().GetComponent<LockZPosition>()->ballActive);
    EXPECT_TRUE(t.waitForControls());
    EXPECT_EQ(t.logCount("Fault: You poted cue ball"), 1);
    EXPECT_TRUE(t.cueBall().activeSelf()) << "back on the table";
}

TEST(ShotPocket, TheLastObjectBallRaisesLevelCompleteInTheStepOfItsPot) {
    shot::Table t(1);
    Runtime::current().setExecutionOrder<FlagWatch>(-1000);
    auto& watch = GameObject::Create("FlagWatch").AddComponent<FlagWatch>();
    GameObject& one = t.ball(1);
    stageStraightPot(t, one);
    GlobalGameHandler::ballNumber = 14;  // the other fourteen are already down
    t.shoot(12);

    ASSERT_TRUE(t.h.runUntil([&] { return one.tag == "Untagged"; }, 5.f));
    // The flag rose while the ball was still dropping, and the controller took it that frame.
    EXPECT_EQ(watch.raisedFrames, 1);
    EXPECT_FALSE(GlobalGameHandler::LevelCompleteFlag);
    EXPECT_EQ(t.logCount("level succesflag"), 1);
    EXPECT_EQ(t.logCount("Ball Number15  balls length  16"), 1);
    // Still over its pocket: nowhere near the tube yet.
    const Vec3 p = one.transform().position();
    EXPECT_LT(std::hypot(p.x - t.pockets()[1].x, p.y - t.pockets()[1].y), 0.35f);
}

TEST(ShotPocket, AnObjectBallIsPottedOnceWhateverItEntersAfter) {
    shot::Table t(1);
    GameObject& one = t.ball(1);
    t.parkAllBut({&one});
    t.place(one, t.pockets()[0]);
    t.h.runUntil([&] { return one.tag == "Untagged"; }, 1.f);
    t.h.runFor(0.2f);
    // Back over another pocket: ignored.
    one.transform().setPosition({t.pockets()[3].x, t.pockets()[3].y, 0});
    t.h.runFor(0.5f);
    EXPECT_EQ(GlobalGameHandler::ballNumber, 1);
    EXPECT_EQ(t.logCount("POT"), 1);
}
