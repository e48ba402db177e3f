#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "game/shot_support.h"

using namespace engine;

namespace {

/// Every ball's pose after the shots, bit for bit, and how many physics ticks were left out.
struct Outcome {
    std::vector<std::uint32_t> bits;
    int skipped = 0;
    bool rested = false;
    bool broke = false;  ///< the break moved the rack
};

void addBits(std::vector<std::uint32_t>& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.push_back(bits);
}

struct Shots {
    int breakStrength;
    float aimDegrees;  ///< of the second shot
    int strength;
};

/// Steps `seconds` of play, counting the ticks left out.
void runCounting(shot::Table& t, float seconds, int& skipped) {
    const int frames = int(seconds * 60.f);
    for (int i = 0; i < frames; ++i) {
        t.h.step();
        skipped += t.h.rt().physics().lastStats().skipped;
    }
}

/// Level 1 from the rack at rest: a pause, the break, a pause once the shot is over (a ball
/// rolling back in the pockets' tube may keep the table awake), then a second shot, with the
/// ticks at rest skipped or taken.
Outcome breakPauseAndShoot(bool skip, const Shots& shots) {
    Random::seed(7);
    PhysicsWorld::skipsStillSteps = skip;
    shot::Table t{1};
    Outcome out;
    runCounting(t, 2.f, out.skipped);
    const Vec3 racked = t.ball(5).transform().position();
    t.shoot(shots.breakStrength);
    out.rested = t.waitForRest() && t.waitForControls();
    runCounting(t, 4.f, out.skipped);
    t.aimAngle(shots.aimDegrees);
    t.shoot(shots.strength);
    out.rested = out.rested && t.waitForRest();
    out.broke = !(t.ball(5).transform().position() == racked);
    std::vector<GameObject*> balls = t.objectBalls();
    balls.push_back(&t.cueBall());
    for (GameObject* ball : balls) {
        const Vec3 p = ball->transform().position();
        const Quat q = ball->transform().rotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) addBits(out.bits, v);
    }
    return out;
}

class PhysicsAtRest : public testing::TestWithParam<Shots> {};

// Leaving out the ticks of a table at rest changes nothing that follows: the balls end where
// they end when every tick is stepped, to the last bit.
TEST_P(PhysicsAtRest, SkippingTicksAtRestLeavesEveryLaterShotAsItWas) {
    const Outcome stepped = breakPauseAndShoot(false, GetParam());
    const Outcome skipped = breakPauseAndShoot(true, GetParam());
    PhysicsWorld::skipsStillSteps = true;
    ASSERT_TRUE(stepped.rested && skipped.rested);
    EXPECT_TRUE(stepped.broke);
    EXPECT_EQ(stepped.skipped, 0);
    EXPECT_GT(skipped.skipped, 80) << "ticks of the pauses left out";
    ASSERT_EQ(stepped.bits.size(), skipped.bits.size());
    int differing = 0;
    for (size_t i = 0; i < stepped.bits.size(); ++i)
        differing += stepped.bits[i] != skipped.bits[i];
    EXPECT_EQ(differing, 0) << "coordinates of the balls' poses that differ";
}

INSTANTIATE_TEST_SUITE_P(Shots, PhysicsAtRest,
                         testing::Values(Shots{50, 0.f, 40}, Shots{30, 135.f, 25}));

// A ball moved by code at rest takes the next tick: the table is not left frozen.
TEST(PhysicsAtRestWake, AMoveByCodeEndsTheRest) {
    shot::Table t{1};
    t.h.runFor(2.f);
    ASSERT_TRUE(t.h.rt().physics().lastStats().skipped) << "the racked table is at rest";
    GameObject& ball = t.cueBall();
    t.body(ball).setVelocity({-3.f, 0, 0});
    t.h.step(3);
    EXPECT_FALSE(t.h.rt().physics().lastStats().skipped);
    EXPECT_FALSE(t.body(ball).velocity().approxZero());
}

}  // namespace
