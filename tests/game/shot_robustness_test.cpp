/*
 * Plays long runs of random shots and checks, as each one rolls, that positions and velocities
 * stay finite, that balls in play stay on the table and that everything comes to rest. Each shard
 * is a separate test with its own random seed, and it carries one table from shot to shot, so
 * later shots start from whatever layout the earlier ones left. A failed check ends the shard,
 * since the shots after it would start from a broken state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"

using namespace engine;

namespace {

constexpr int kShards = 10;
constexpr int kShotsPerShard = 50;
constexpr int kLevels = 19;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Where a ball in play may be: within the cushion noses, or in the mouth of a pocket.
bool onTheTable(const shot::Table& t, Vec3 p) {
    const TableLayout& l = t.layout();
    constexpr float slack = 0.01f;
    if (p.x >= l.xMin - slack && p.x <= l.xMax + slack && p.y >= l.yMin - slack &&
        p.y <= l.yMax + slack)
        return true;
    // A ball dropping into a pocket passes beyond the cushion noses, so the rectangle alone would
    // reject it.
    for (Vec2 pocket : t.pockets())
        if (std::hypot(p.x - pocket.x, p.y - pocket.y) < 0.6f) return true;
    return false;
}

bool anyBallInPlay() {
    // Index 0 is the cue ball, which does not count towards a cleared rack.
    const auto& balls = GameManager::Instance().balls;
    for (size_t i = 1; i < balls.size(); ++i)
        if (balls[i]->GetComponent<LockZPosition>()->ballActive) return true;
    return false;
}

class ShotRandomShots : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(ShotRandomShots, RandomShotsStayOnTheTableStayFiniteAndComeToRest) {
    const int shard = GetParam();
    // Seeded by shard, so a failing shard can be run again by itself with the same shots.
    std::mt19937 random(1234u + unsigned(shard));
    std::uniform_real_distribution<float> angle(0.f, 360.f);
    std::uniform_int_distribution<int> strength(1, 50);

    // Two levels a shard, so that the ten shards between them play every table.
    int levelIndex = 0;
    // Shard 0 alternates between levels 1 and 2, shard 1 between 3 and 4. Shard 9 gets 1 + 18 % 19
    // = 19 and then wraps round to 1 + 19 % 19 = 1.
    auto nextLevel = [&] { return 1 + (shard * 2 + levelIndex++ % 2) % kLevels; };
    auto table = std::make_unique<shot::Table>(nextLevel());

    for (int i = 0; i < kShotsPerShard; ++i) {
        // Half way, and whenever a rack is cleared, the next table.
        if (i == kShotsPerShard / 2 || !anyBallInPlay()) {
            table.reset();  // one game at a time
            table = std::make_unique<shot::Table>(nextLevel());
        }
        shot::Table& t = *table;
        SCOPED_TRACE("level " + std::to_string(t.level) + ", shot " + std::to_string(i));
        const float a = angle(random);
        const int s = strength(random);
        t.aimAngle(a);
        t.shoot(s);

        bool broken = false;
        // Returns true once anything has failed, which also ends the wait below early. It uses
        // ADD_FAILURE because the ASSERT macros return without a value and cannot stand in a
        // lambda that returns bool.
        const auto check = [&] {
            for (const auto& ref : GameManager::Instance().balls) {
                GameObject& ball = *ref.get();
                const Rigidbody& rb = t.body(ball);
                if (!finite(ball.transform().position()) || !finite(rb.velocity()) ||
                    !finite(rb.angularVelocity())) {
                    ADD_FAILURE() << ball.name << " is not a number";
                    broken = true;
                }
                // Potted balls are exempt from the bounds, as they leave the table for the tube,
                // but their numbers must still be finite.
                if (ball.GetComponent<LockZPosition>()->ballActive &&
                    !onTheTable(t, ball.transform().position())) {
                    const Vec3 p = ball.transform().position();
                    ADD_FAILURE() << ball.name << " left the table at " << p.x << ", " << p.y
                                  << " (angle " << a << ", strength " << s << ")";
                    broken = true;
                }
            }
            return broken;
        };
        const float struck = t.h.time();
        // The wait is written out here instead of using waitForRest so that the check runs along
        // the way, not just at the end.
        const int stops = t.logCount("STOP - Data Sent");
        const bool rested =
            t.h.runUntil([&] { return check() || t.logCount("STOP - Data Sent") > stops; }, 30.f);
        ASSERT_FALSE(broken);
        ASSERT_TRUE(rested) << "still rolling 30 s after a shot at " << a << " degrees, strength "
                            << s << " (struck at " << struck << ")";
        ASSERT_TRUE(t.waitForControls(2.f));
        // Looks once more after the hand-over, when a potted cue ball may have been put back.
        check();
        ASSERT_FALSE(broken);
    }
}

INSTANTIATE_TEST_SUITE_P(ShotRobustness, ShotRandomShots, ::testing::Range(0, kShards));
