#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"

using namespace engine;

namespace {

/// How far the cue ball runs, alone on table 1, from a shot at `degrees` until it stops.
float runLength(int strength, float degrees) {
    shot::Table t(1);
    t.parkAllBut({});
    t.aimAngle(degrees);
    Vec3 last = t.cueBall().transform().position();
    float path = 0;
    t.shoot(strength);
    t.h.runUntil(
        [&] {
            if (t.cue().ballsInMovement) {
                const Vec3 p = t.cueBall().transform().position();
                path += distance(p, last);
                last = p;
            }
            return t.logCount("STOP - Data Sent") > 0;
        },
        30.f);
    return path / t.layout().width();
}

/// Of the balls in play: potted ones fall into their pockets, gaining what gravity gives.
double kineticEnergy() {
    double e = 0;
    for (const auto& ref : GameManager::Instance().balls) {
        if (!ref->GetComponent<LockZPosition>()->ballActive) continue;
        const auto* rb = ref->GetComponent<Rigidbody>();
        e += 0.5 * rb->mass() * rb->velocity().sqrMagnitude();
    }
    return e;
}

}  // namespace

TEST(ShotFeel, AFullPowerShotRunsAboutThreeTableLengths) {
    const float lengths = runLength(50, 3);
    RecordProperty("table_lengths", std::to_string(lengths));
    EXPECT_GT(lengths, 2.5f);
    EXPECT_LT(lengths, 3.5f);
}

// The cloth slows a rolling ball at a steady rate, so the run grows with the square of the
// shot's speed: a tenth of full power runs about a tenth of a table, a gentle touch.
TEST(ShotFeel, AStrengthFiveShotIsAGentleTouch) {
    const float lengths = runLength(5, 3);
    EXPECT_GT(lengths, 0.06f);
    EXPECT_LT(lengths, 0.16f);
}

TEST(ShotFeel, ACushionGivesBackAboutThreeQuartersOfTheSpeed) {
    shot::Table t(1);
    t.parkAllBut({});
    t.aimAngle(180);  // square into the left cushion
    t.shoot(20);
    float before = 0, after = 0;
    Vec3 last = t.body(t.cueBall()).velocity();
    t.h.runUntil(
        [&] {
            const Vec3 v = t.body(t.cueBall()).velocity();
            if (last.x < 0 && v.x > 0) {
                before = -last.x;
                after = v.x;
                return true;
            }
            last = v;
            return false;
        },
        5.f);
    ASSERT_GT(before, 0);
    // The frame either side of the bounce also lost a little to the cloth's drag.
    EXPECT_NEAR(after / before, 0.75f, 0.05f);
}

TEST(ShotFeel, AFullBreakScattersTheRackAndSettlesWithinTenSecondsWithoutOverlapOrEnergyGain) {
    shot::Table t(1);
    std::vector<Vec3> start;
    for (GameObject* b : t.objectBalls()) start.push_back(b->transform().position());
    t.shoot(50);
    t.h.runUntil([&] { return t.cue().dataSent; }, 1.f);  // the strike

    float worstOverlap = 0;
    double energy = kineticEnergy(), worstGain = 0;
    const float struck = t.h.time();
    const bool rested = t.h.runUntil(
        [&] {
            worstOverlap = std::max(worstOverlap, t.h.rt().physics().lastStats().worstOverlap);
            const double now = kineticEnergy();
            worstGain = std::max(worstGain, now - energy);
            energy = now;
            return t.logCount("STOP - Data Sent") > 0;
        },
        30.f);
    ASSERT_TRUE(rested);
    const float settle = t.h.time() - struck;
    RecordProperty("settle_seconds", std::to_string(settle));
    RecordProperty("worst_overlap", std::to_string(worstOverlap));
    EXPECT_LT(settle, 10.f);
    EXPECT_LT(worstOverlap, 0.01f * 2 * kBallRadius);
    EXPECT_LT(worstGain, 1e-6);

    int scattered = 0;
    const auto balls = t.objectBalls();
    for (size_t i = 0; i < balls.size(); ++i)
        if (!balls[i]->GetComponent<LockZPosition>()->ballActive ||
            distance(balls[i]->transform().position(), start[i]) > 0.5f)
            ++scattered;
    EXPECT_GE(scattered, 10);
}
