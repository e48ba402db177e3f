/*
 * Stresses the physics step with many fast contacts and checks its limits tick by tick. One test
 * plays a whole break until the balls sleep, watching overlap, energy and table bounds; the other
 * traps a ball between two walls so tightly that the step has to fall back to a capped number of
 * Bullet steps. Both read the statistics of the latest tick after each frame, since they describe
 * that tick alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "physics_scene.h"

using namespace engine;
using namespace physics_scene;

namespace {

TEST(PhysicsBreak, AFullPowerBreakNeverOverlapsNorGainsEnergyAndComesToRest) {
    Runtime rt({});
    const Break b = makeBreak();
    std::vector<Vec3> racked;
    for (const Rigidbody* ball : b.balls) racked.push_back(ball->position());
    float worstOverlap = 0;
    int mostSteps = 0, fallbacks = 0;
    double energy = kineticEnergy(b.balls);
    const double startEnergy = energy;
    int ticks = 0;
    // Stops at 1500 ticks, 30 s of game time, so a ball that never sleeps fails the check below
    // instead of hanging the test.
    for (; ticks < 1500 && !allAsleep(b.balls); ++ticks) {
        rt.frame(kTick);
        const PhysicsWorld::Stats& stats = rt.physics().lastStats();
        worstOverlap = std::max(worstOverlap, stats.worstOverlap);
        mostSteps = std::max(mostSteps, stats.bulletSteps);
        fallbacks += stats.fellBack;
        const double now = kineticEnergy(b.balls);
        // Compared with the previous tick, not the start, so even a brief gain shows. The small
        // absolute term keeps the limit usable as the energy nears zero.
        ASSERT_LE(now, energy * (1 + 1e-5) + 1e-9) << "energy rose at tick " << ticks;
        energy = now;
        for (const Rigidbody* ball : b.balls) {
            const Vec3 p = ball->position();
            ASSERT_LE(std::fabs(p.x), kHalfLength - kBallRadius + 1e-3f) << "tick " << ticks;
            ASSERT_LE(std::fabs(p.y), kHalfWidth - kBallRadius + 1e-3f) << "tick " << ticks;
            ASSERT_EQ(p.z, 0.f);
        }
    }
    RecordProperty("worstOverlap", std::to_string(worstOverlap));
    RecordProperty("mostBulletStepsInATick", mostSteps);
    RecordProperty("ticksToRest", ticks);
    std::printf(
        "break: worst overlap %.6f (%.4f %% of a diameter), at most %d Bullet steps a "
        "tick, %d ticks capped, rest after %.2f s\n",
        worstOverlap, 100 * worstOverlap / (2 * kBallRadius), mostSteps, fallbacks, ticks * kTick);
    EXPECT_LT(worstOverlap, 0.01f * 2 * kBallRadius);
    // At least 99 % of one ball's energy at break speed, which proves that the run began at full
    // power.
    EXPECT_GT(startEnergy, 0.5 * kBallMass * kBreakSpeed * kBreakSpeed * 0.99);
    EXPECT_TRUE(allAsleep(b.balls)) << "still moving after " << ticks * kTick << " s";
    // The break spread the rack: most balls left their spots.
    int moved = 0;
    for (size_t i = 1; i < b.balls.size(); ++i)
        moved += distance(b.balls[i]->position(), racked[i]) > kBallRadius;
    EXPECT_GE(moved, 8);
}

TEST(PhysicsBreak, ABallRattlingInASlotAHairWiderThanItselfEndsEachTickInFixedSteps) {
    Runtime rt({});
    const float slot = 2 * kBallRadius + 1e-3f;  // a bounce every 50 microseconds
    makeBox("left", {-slot / 2 - 0.25f, 0}, {0.5f, 2, 1}, material(0, 1));
    makeBox("right", {slot / 2 + 0.25f, 0}, {0.5f, 2, 1}, material(0, 1));
    BallSpec spec;
    spec.material = material(0, 1);
    Rigidbody& rb = *makeBall("ball", {0, 0}, spec).GetComponent<Rigidbody>();
    rb.setVelocity({20, 0, 0});
    bool cappedEveryTick = true;
    for (int i = 0; i < 10; ++i) {
        rt.frame(kTick);
        cappedEveryTick &= rt.physics().lastStats().fellBack;
        // The ball may press into a wall, but its centre must never pass the wall's face.
        ASSERT_LE(std::fabs(rb.position().x), slot / 2) << "tick " << i;
        ASSERT_LE(std::fabs(rb.velocity().x), 20.f * (1 + 1e-5f)) << "tick " << i;
    }
    EXPECT_TRUE(cappedEveryTick);
    // A tick of 0.02 s holds about 400 of those bounces, so 140 shows that steps are not spent on
    // each one.
    EXPECT_LE(rt.physics().lastStats().bulletSteps, 140);
}

}  // namespace
