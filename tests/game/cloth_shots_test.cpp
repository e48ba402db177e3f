#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/ClothContact.h"
#include "game/spin_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDiameter = 2 * kBallRadius;
constexpr int kMedium = 25;

/// The player's spin choices, as points on the large ball.
constexpr Vec2 kFollow{0, spin::kReach};
constexpr Vec2 kDraw{0, -spin::kReach};
constexpr Vec2 kRight{spin::kReach, 0};
constexpr Vec2 kLeft{-spin::kReach, 0};
constexpr Vec2 kNoSpin{0, 0};
/// A touch below centre, as a player hits a stun: the ball has slid two units without picking
/// up roll when it meets the object ball.
constexpr Vec2 kStun{0, -spin::kReach * 0.1f};

/// Table 1 with only the balls a test needs, after the break (so no break rule applies).
struct OpenTable {
    shot::Table t;
    explicit OpenTable(std::vector<GameObject*> keep = {}) {
        t.parkAllBut(keep);
        GameManager::Instance().ballsStriked = true;
    }
};

/// Where the cue ball went, along the aim, from the point where it met the object ball.
struct ShotRun {
    float furthestOn = -1e9f;   ///< its furthest point beyond the contact
    float furthestBack = 1e9f;  ///< its furthest point back from it (negative: it came back)
    float rest = 0;             ///< where it came to rest
    bool rested = false;
};

/// A straight shot along `dir` (+y or -y, into the middle pocket at that end) at an object
/// ball two units ahead, with the spin set on the large ball.
ShotRun straightShot(Vec2 onBall, int strength, float dir) {
    OpenTable o;
    shot::Table& t = o.t;
    GameObject& object = t.ball(1);
    t.parkAllBut({&object});
    Vec2 pocket{};
    for (Vec2 p : t.pockets())
        if (std::fabs(p.x) < 1 && p.y * dir > 0) pocket = p;
    const Vec2 cue{pocket.x, t.layout().centre().y - dir * 1.6f};
    const Vec2 ahead{cue.x, cue.y + dir * 2.f};
    t.place(t.cueBall(), cue);
    t.place(object, ahead);
    t.h.step(2);
    t.aimAt(ahead);
    if (onBall.x != 0 || onBall.y != 0) spin::setSpin(t, onBall);

    ShotRun run;
    const float contact = ahead.y - dir * kDiameter;
    bool met = false;
    t.shoot(strength);
    const int stops = t.logCount("STOP - Data Sent");
    run.rested = t.h.runUntil(
        [&] {
            if (t.logCount("STOP - Data Sent") > stops) return true;  // the hand-over moves it
            met = met || !t.body(object).velocity().approxZero();
            if (met && t.cueBall().GetComponent<LockZPosition>()->ballActive) {
                const float along = (t.cueBall().transform().position().y - contact) * dir;
                run.furthestOn = std::max(run.furthestOn, along);
                run.furthestBack = std::min(run.furthestBack, along);
                run.rest = along;
            }
            return false;
        },
        20.f);
    return run;
}

struct Straight {
    const char* name;
    Vec2 spin;
    int strength;
    float dir;
};

class ClothStraightShot : public ::testing::TestWithParam<Straight> {};

}  // namespace

TEST_P(ClothStraightShot, DrawComesBackFollowCarriesOnAndAStunStops) {
    const Straight& c = GetParam();
    const ShotRun run = straightShot(c.spin, c.strength, c.dir);
    ASSERT_TRUE(run.rested);
    const std::string name = c.name;
    RecordProperty("back", std::to_string(run.furthestBack));
    RecordProperty("on", std::to_string(run.furthestOn));
    RecordProperty("rest", std::to_string(run.rest));
    if (name.find("Draw") == 0) EXPECT_LE(run.furthestBack, -kDiameter);
    if (name.find("Follow") == 0) EXPECT_GE(run.furthestOn, kDiameter);
    if (name.find("Stun") == 0) {
        EXPECT_LE(std::fabs(run.rest), kDiameter / 4);
        EXPECT_LE(run.furthestOn, kDiameter / 4);
        EXPECT_GE(run.furthestBack, -kDiameter / 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Cloth, ClothStraightShot,
                         ::testing::Values(Straight{"DrawUp", kDraw, kMedium, 1},
                                           Straight{"DrawDown", kDraw, kMedium, -1},
                                           Straight{"FollowUp", kFollow, kMedium, 1},
                                           Straight{"FollowDown", kFollow, kMedium, -1},
                                           Straight{"StunFirm", kStun, 32, 1},
                                           Straight{"StunHard", kStun, 40, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClothRolling, StoppingDistanceGrowsWithTheSquareOfTheSpeedAndTheBallSleeps) {
    auto stoppingDistance = [](float speed) {
        OpenTable o;
        shot::Table& t = o.t;
        const Vec2 from{t.layout().xMin + 0.5f, t.layout().centre().y};
        t.place(t.cueBall(), from);
        t.h.step(2);
        Rigidbody& body = t.body(t.cueBall());
        body.setVelocity({speed, 0, 0});
        body.setAngularVelocity({0, -speed / kBallRadius, 0});  // rolling along +x
        EXPECT_TRUE(t.h.runUntil([&] { return body.IsSleeping(); }, 10.f)) << speed;
        return t.cueBall().transform().position().x - from.x;
    };
    for (const float v : {2.f, 3.f}) {
        const float slow = stoppingDistance(v), fast = stoppingDistance(2 * v);
        RecordProperty("ratio_" + std::to_string(int(v)), std::to_string(fast / slow));
        EXPECT_NEAR(fast / slow, 4.f, 4.f * 0.15f) << "from " << v << " and " << 2 * v;
    }
}

namespace {

/// The cue ball's direction the first frame after it leaves the cushion it was aimed at.
Vec3 reboundOff(float aimDegrees, Vec2 from, Vec2 onBall, int strength) {
    OpenTable o;
    shot::Table& t = o.t;
    t.place(t.cueBall(), from);
    t.h.step(2);
    t.aimAngle(aimDegrees);
    if (onBall.x != 0 || onBall.y != 0) spin::setSpin(t, onBall);
    const Vec3 aim{std::cos(aimDegrees * kPi / 180), std::sin(aimDegrees * kPi / 180), 0};
    t.shoot(strength);
    Vec3 rebound;
    t.h.runUntil(
        [&] {
            const Vec3 v = t.body(t.cueBall()).velocity();
            if (dot(v, aim) >= 0) return false;
            rebound = v.normalized();
            return true;
        },
        5.f);
    return rebound;
}

float degreesBetween(Vec3 a, Vec3 b) {
    return std::atan2(a.x * b.y - a.y * b.x, dot(a, b)) * 180.f / kPi;
}

/// Head on into the cushion ahead: how far the rebound leans toward the shooter's right.
float headOnLean(float aimDegrees, Vec2 from, Vec2 onBall) {
    const float a = aimDegrees * kPi / 180;
    const Vec3 back{-std::cos(a), -std::sin(a), 0};
    const Vec3 shooterRight{std::sin(a), -std::cos(a), 0};
    const Vec3 r = reboundOff(aimDegrees, from, onBall, 15);
    return std::atan2(dot(r, shooterRight), dot(r, back)) * 180.f / kPi;
}

}  // namespace

TEST(ClothCushion, SideSpinChangesTheReboundAngle) {
    // Down into the long bottom cushion at 60 degrees, clear of the pockets.
    const Vec2 from{-2.5f, -0.65f};
    const Vec3 plain = reboundOff(-60, from, kNoSpin, 15);
    ASSERT_FALSE(plain.approxZero());
    const float right = degreesBetween(plain, reboundOff(-60, from, kRight, 15));
    const float left = degreesBetween(plain, reboundOff(-60, from, kLeft, 15));
    RecordProperty("right_english_degrees", std::to_string(right));
    RecordProperty("left_english_degrees", std::to_string(left));
    EXPECT_GE(std::fabs(right), 5.f);
    EXPECT_GE(std::fabs(left), 5.f);
    EXPECT_LT(right * left, 0) << "left and right english turn the rebound opposite ways";
}

TEST(ClothCushion, LeftAndRightEnglishAreMirrorImagesWhicheverWayTheCueAims) {
    // Square into the right cushion, then square into the left one.
    const Vec2 toRight{2.5f, -0.65f}, toLeft{-2.5f, -0.65f};
    const float rightAlongX = headOnLean(0, toRight, kRight);
    const float rightAgainstX = headOnLean(180, toLeft, kRight);
    const float leftAlongX = headOnLean(0, toRight, kLeft);
    const float leftAgainstX = headOnLean(180, toLeft, kLeft);
    RecordProperty("right_english_lean", std::to_string(rightAlongX));
    EXPECT_NEAR(headOnLean(0, toRight, kNoSpin), 0, 0.5f);
    // Right english comes back to the shooter's right, left english to the left.
    EXPECT_GE(rightAlongX, 5.f);
    EXPECT_NEAR(rightAgainstX, rightAlongX, 1.f);
    EXPECT_NEAR(leftAlongX, -rightAlongX, 1.f);
    EXPECT_NEAR(leftAgainstX, -rightAlongX, 1.f);
}
