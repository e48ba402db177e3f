#include <gtest/gtest.h>

#include "engine/app/Runtime.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"

using namespace engine;

namespace {

/// Keeps one ball moving every physics tick while `on` is set.
class KeepMoving : public Behaviour {
public:
    Ref<Rigidbody> body;
    Vec3 velocity, spin;
    bool on = true;
    void FixedUpdate() override {
        if (!on || !body) return;
        body->setVelocity(velocity);
        body->setAngularVelocity(spin);
    }
};

/// Every active ball at rest: both velocities zero by the engine's test.
bool allActiveAtRest(shot::Table& t) {
    for (const auto& ref : GameManager::Instance().balls) {
        GameObject* ball = ref.get();
        if (!ball->GetComponent<LockZPosition>()->ballActive) continue;
        const Rigidbody& rb = t.body(*ball);
        if (!rb.velocity().approxZero() || !rb.angularVelocity().approxZero()) return false;
    }
    return true;
}

}  // namespace

TEST(ShotWatch, NothingIsJudgedBeforeAShot) {
    shot::Table t(1);
    t.h.runFor(5.f);
    EXPECT_EQ(t.logCount("STOP - Data Sent"), 0);
}

TEST(ShotWatch, TheShotEndsOnlyWhenEveryActiveBallIsStill) {
    shot::Table t(1);
    GameObject& nine = t.ball(9);
    t.parkAllBut({&nine});
    t.place(nine, {t.layout().xMax - 3.f, t.layout().yMax - 0.5f});
    auto& mover = GameObject::Create("Mover").AddComponent<KeepMoving>();
    mover.body = &t.body(nine);
    mover.velocity = {0.3f, 0, 0};  // slow, but above the rest threshold

    GameManager::Instance().ballsStriked = true;  // past the break: the cue ball stays put
    t.aimAngle(-90);
    t.shoot(8);
    t.h.runFor(8.f);  // the cue ball has long stopped
    EXPECT_EQ(t.logCount("STOP - Data Sent"), 0) << "ball 9 still rolls";
    EXPECT_TRUE(t.cue().dataSent);

    mover.on = false;
    bool stillAtStop = false;
    ASSERT_TRUE(t.h.runUntil(
        [&] {
            if (t.logCount("STOP - Data Sent") == 0) return false;
            stillAtStop = allActiveAtRest(t);
            return true;
        },
        10.f));
    EXPECT_TRUE(stillAtStop);
    EXPECT_FALSE(t.cue().dataSent);
    EXPECT_FALSE(t.cue().ballsInMovement);
    // The cue is back at the cue ball.
    const Vec3 cue = t.cue().cue->transform().position();
    const Vec3 ball = t.cueBall().transform().position();
    EXPECT_NEAR(cue.x, ball.x, 1e-4);
    EXPECT_NEAR(cue.y, ball.y, 1e-4);
}

TEST(ShotWatch, APottedBallStillMovingDoesNotHoldTheShotUp) {
    shot::Table t(1);
    GameObject& one = t.ball(1);
    t.parkAllBut({&one});
    const Vec2 pocket = t.pockets()[1];
    t.place(one, {pocket.x, pocket.y - 1.2f});
    t.place(t.cueBall(), {pocket.x, pocket.y - 3.0f});
    t.aimAt({pocket.x, pocket.y - 1.2f});
    t.shoot(12);
    ASSERT_TRUE(t.h.runUntil([&] { return one.tag == "Untagged"; }, 5.f));
    auto& mover = GameObject::Create("Mover").AddComponent<KeepMoving>();
    mover.body = &t.body(one);
    mover.spin = {0, 0, 3};  // it keeps spinning in its pocket

    ASSERT_TRUE(t.waitForRest(10.f));
    EXPECT_FALSE(t.body(one).angularVelocity().approxZero());
}
