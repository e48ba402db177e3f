#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"

using namespace engine;

// A pot is a pot: hard shots into the back of every pocket, the cue ball's among them. Once
// a ball has dropped it stays in its pocket until it goes to the tube, it never touches a
// ball in play, it stops at once and it is seen shrinking into the hole.

namespace {

/// Counts contacts between a potted ball and one in play, whichever side reports it.
class PottedContactWatch : public Behaviour {
public:
    static inline int contacts = 0;
    void OnCollisionEnter(const Collision& c) override {
        const auto* other = c.gameObject ? c.gameObject->GetComponent<LockZPosition>() : nullptr;
        const auto* self = gameObject().GetComponent<LockZPosition>();
        if (other && self && other->ballActive != self->ballActive) ++contacts;
    }
};

struct PotCase {
    int level;
    int pocket;      ///< 0 to 5
    float approach;  ///< degrees off square to the opening
    int strength;
    bool cueBall;  ///< the cue ball itself goes in
};

class ShotPot : public ::testing::TestWithParam<PotCase> {};

/// What a player sees of a potted ball, every frame and tick while it is out of play and
/// not yet in the tube.
class DropWatch : public Behaviour {
public:
    Vec2 hole;
    float furthestFromHole = 0;  ///< in the table plane
    float fastest = 0;
    float lowest = 0, highest = 0;  ///< z
    float smallestScale = 1, lastScale = 1;
    bool scaleGrew = false;
    int frames = 0;

    void Update() override { look(); }
    void FixedUpdate() override { look(); }

private:
    void look() {
        const auto* ball = gameObject().GetComponent<LockZPosition>();
        const Vec3 p = transform().position();
        if (ball->ballActive || p.z > LockZPosition::kWidgetEntry.z - 1.f) return;
        ++frames;
        furthestFromHole = std::max(furthestFromHole, std::hypot(p.x - hole.x, p.y - hole.y));
        fastest = std::max(fastest, gameObject().GetComponent<Rigidbody>()->velocity().magnitude());
        lowest = std::min(lowest, p.z);
        highest = std::max(highest, p.z);
        const float s = transform().localScale.x;
        scaleGrew |= s > lastScale + 1e-6f;
        smallestScale = std::min(smallestScale, s);
        lastScale = s;
    }
};

}  // namespace

TEST_P(ShotPot, APottedBallStaysInItsPocketStillAndOutOfPlay) {
    const PotCase pc = GetParam();
    shot::Table t(pc.level);
    const shot::Table::Opening pocket = t.opening(pc.pocket);
    const Vec2 opening = pocket.middle, hole = pocket.hole;
    const Vec2 dir = shot::rotated(pocket.inward, pc.approach);

    // The ball to pot up to 1.5 from the opening, the cue ball behind it, and a bystander
    // resting beside the way in, where a ball thrown back out of the pocket would hit it.
    const TableLayout& l = t.layout();
    auto onTable = [&](Vec2 p) {
        // Clear of the cushions, whose volumes would tell a cue ball in hand it lies on them.
        constexpr float margin = 0.05f;
        return p.x > l.xMin + margin && p.x < l.xMax - margin && p.y > l.yMin + margin &&
               p.y < l.yMax - margin;
    };
    float away = 1.5f;
    while (away > 0.5f && !onTable(opening - dir * (away + 0.8f))) away -= 0.1f;
    ASSERT_TRUE(onTable(opening - dir * (away + 0.8f))) << "room for the shot";
    GameObject& target = t.ball(1);
    GameObject& bystander = t.ball(2);
    t.parkAllBut({&target, &bystander});
    const Vec2 side{-dir.y, dir.x};
    for (Vec2 spot : {opening - dir * 0.6f + side * 0.45f, opening - dir * 0.6f - side * 0.45f})
        if (onTable(spot)) t.place(bystander, spot);
    GameObject& potted = pc.cueBall ? t.cueBall() : target;
    if (pc.cueBall) {
        // The object ball rolls on elsewhere, so that the shot lasts while the cue ball drops.
        t.place(target, l.centre());
        t.place(t.cueBall(), opening - dir * away);
        t.body(target).setVelocity({6.f, 1.f, 0});
    } else {
        t.place(target, opening - dir * away);
        t.place(t.cueBall(), opening - dir * (away + 0.8f));
    }
    GameManager::Instance().ballsStriked = true;  // past the break, whose own verdict would win
    for (GameObject* ball : {&t.cueBall(), &target, &bystander})
        ball->AddComponent<PottedContactWatch>();
    PottedContactWatch::contacts = 0;
    t.aimAt(opening);
    const int stops = t.logCount("STOP - Data Sent");
    const int handOvers = t.logCount("Showing controllers");

    auto& watch = potted.AddComponent<DropWatch>();
    watch.hole = hole;
    t.shoot(pc.strength);
    EXPECT_TRUE(t.h.runUntil(
        [&] {
            return t.logCount("STOP - Data Sent") > stops &&
                   t.logCount("Showing controllers") > handOvers;
        },
        30.f));
    t.h.runFor(1.f);
    ASSERT_GT(watch.frames, 0) << "it dropped";
    EXPECT_LT(watch.furthestFromHole, pocket.holeRadius) << "never back on the cloth";
    EXPECT_LT(watch.fastest, 1e-3f) << "stopped where it dropped";
    EXPECT_GE(watch.lowest, -1e-4f) << "never above the cloth";
    EXPECT_LE(watch.highest, 0.31f);
    EXPECT_FALSE(watch.scaleGrew);
    // The cue ball is put back in hand as soon as the rest of the table is still.
    EXPECT_LT(watch.smallestScale, pc.cueBall ? 0.95f : 0.34f) << "seen shrinking into the hole";
    EXPECT_EQ(PottedContactWatch::contacts, 0);
    if (!pc.cueBall) {
        // Only the tube shows it from now on.
        t.h.runFor(4.f);
        EXPECT_GT(potted.transform().position().z, LockZPosition::kWidgetEntry.z - 0.5f);
    }
}

namespace {

std::vector<PotCase> potCases() {
    std::vector<PotCase> cases;
    for (int level : {1, 4, 12})
        for (int pocket = 0; pocket < 6; ++pocket)
            for (float approach : {0.f, 25.f})
                for (int strength : {50, 30})
                    cases.push_back({level, pocket, approach, strength, false});
    for (int pocket = 0; pocket < 6; ++pocket) cases.push_back({1, pocket, 0.f, 50, true});
    return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(EveryPocket, ShotPot, ::testing::ValuesIn(potCases()),
                         [](const auto& info) {
                             const PotCase& c = info.param;
                             return std::string(c.cueBall ? "CueBall" : "Ball") + "Level" +
                                    std::to_string(c.level) + "Pot" + std::to_string(c.pocket + 1) +
                                    "Off" + std::to_string(int(c.approach)) + "Strength" +
                                    std::to_string(c.strength);
                         });

// A ball sitting in the jaws, struck hard from close by, is met and caught in one physics
// step: the cue ball still counts it as the ball it touched first, so the pot is good.
TEST(ShotPotInOneStep, ABallStruckAndPottedInTheSameStepIsTheFirstBallTouched) {
    shot::Table t(1);
    const Vec2 hole = t.pockets()[1];  // top middle
    GameObject& one = t.ball(1);
    t.parkAllBut({&one});
    const float lip = 0.26f + 0.01f;  // just outside the middle pocket's catch
    t.place(one, {hole.x, hole.y - lip});
    t.place(t.cueBall(), {hole.x, hole.y - lip - 2 * kBallRadius - 0.3f});
    GameManager::Instance().ballsStriked = true;
    t.aimAt(hole);
    t.shoot(50);
    ASSERT_TRUE(t.waitForControls());
    EXPECT_EQ(one.tag, "Untagged") << "potted";
    EXPECT_EQ(t.logCount("Fault: Cue ball didn't strike another ball"), 0);
    EXPECT_EQ(t.logCount("Turn: 1"), 1) << "a good pot keeps the table";
}
