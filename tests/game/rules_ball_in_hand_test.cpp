#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "game/rules_match.h"
#include "game/rules_shots.h"
#include "localization/Localization.h"
#include "match/CueController.h"
#include "match/FindNewWhiteBallPosition.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "match/StaticStrings.h"
#include "match/TimeBody.h"
#include "screen/GameControllerScript.h"

using namespace engine;
using rules::Match;

namespace {

constexpr float kFrame = testing_support::Harness::kFrame;

/// Presses the cue ball, moves the pointer to the scene point `to` over a few frames and
/// keeps holding it there for `hold` frames.
void dragCueBallTo(Match& m, Vec2 to, int hold = 2) {
    const Vec3 from = m.cueBall().transform().position();
    const Vec2 start = m.h.toScreen(from);
    const Vec2 end = m.h.toScreen({to.x, to.y, from.z});
    m.h.press(start);
    m.run(kFrame);
    for (int i = 1; i <= 8; ++i) {
        m.h.move(start + (end - start) * (float(i) / 8.f));
        m.run(kFrame);
    }
    m.run(hold * kFrame);
}

void release(Match& m) {
    const Vec3 at = m.cueBall().transform().position();
    m.h.release(m.h.toScreen(at));
    m.run(2 * kFrame);
}

/// Table 4 after its break has been judged, with the cue ball in hand and the rack away.
Match& inHandOnTable4(Match& m) {
    m.parkAllBut({});
    GameManager::Instance().ballsStriked = true;
    EXPECT_TRUE(GameManager::Instance().hasCueInHand);
    return m;
}

struct LimitCase {
    std::string name;
    Vec2 pointer;
    Vec2 expected;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

class RulesBallInHandLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(RulesBallInHandLimits, DragIsHeldInsideTheTablesRectangle) {
    const LimitCase& c = GetParam();
    Match m({.level = 4});
    inHandOnTable4(m);
    dragCueBallTo(m, c.pointer);
    // A clamped coordinate is the table's limit exactly; a free one follows the pointer.
    const Vec3 at = m.cueBall().transform().position();
    EXPECT_NEAR(at.x, c.expected.x, c.expected.x == c.pointer.x ? 1e-3f : 0.f);
    EXPECT_NEAR(at.y, c.expected.y, c.expected.y == c.pointer.y ? 1e-3f : 0.f);
    // Aiming pauses and the aiming graphics hide while the ball is carried.
    EXPECT_TRUE(m.cue().movingWhiteBall);
    EXPECT_FALSE(m.cue().targetLine->activeSelf());
    release(m);
}

const LimitCase kLimitCases[] = {
    {"LeftOfTheTable", {-1.5f, -1.f}, {-1.0013934f, -1.f}},
    {"RightOfTheTable", {2.f, -1.f}, {0.5739191f, -1.f}},
    {"InsideTheTable", {0.2f, -1.5f}, {0.2f, -1.5f}},
    {"AboveTheTable", {0.f, 4.f}, {0.f, 1.640058f}},
    {"BelowTheTable", {0.f, -6.f}, {0.f, -2.953603f}},
};

INSTANTIATE_TEST_SUITE_P(Table4, RulesBallInHandLimits, testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return info.param.name; });

TEST(RulesBallInHand, ReleasingBringsTheControlsBackWithoutCostingALife) {
    Match m({.level = 4, .lives = 7});
    inHandOnTable4(m);
    dragCueBallTo(m, {0.f, -1.f});
    const size_t mark = m.logMark();
    release(m);
    EXPECT_EQ(m.logCount("Showing controllers", mark), 1);
    EXPECT_FALSE(m.cue().movingWhiteBall);
    EXPECT_TRUE(m.cue().targetLine->activeSelf());
    EXPECT_FALSE(m.cue().whiteBallLimits->activeSelf());
    EXPECT_EQ(GlobalGameHandler::RemaningLifes, 7);
    EXPECT_EQ(m.livesText(), "7");
    // The cue comes back to the ball where it was put down.
    const Vec3 ball = m.cueBall().transform().position();
    const Vec3 cue = m.cue().cue->transform().position();
    EXPECT_FLOAT_EQ(cue.x, ball.x);
    EXPECT_FLOAT_EQ(cue.y, ball.y);
}

TEST(RulesBallInHand, BeforeTheBreakIsJudgedTheBallStaysPut) {
    Match m({.level = 4});
    m.parkAllBut({});
    const Vec3 before = m.cueBall().transform().position();
    dragCueBallTo(m, {0.3f, -2.f});
    const Vec3 after = m.cueBall().transform().position();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
    release(m);
}

TEST(RulesBallInHand, APointerOnAnObjectBallDoesNotMoveTheCueBall) {
    Match m({.level = 4});
    GameObject& one = m.ball(1);
    m.parkAllBut({&one});
    GameManager::Instance().ballsStriked = true;
    m.place(one, {0.2f, -0.5f});
    dragCueBallTo(m, {0.2f, -1.5f});
    const Vec3 held = m.cueBall().transform().position();
    // Onto the ball: the cue ball stays where it was the frame before.
    m.h.move(m.h.toScreen({0.25f, -0.45f, held.z}));
    m.run(3 * kFrame);
    const Vec3 after = m.cueBall().transform().position();
    EXPECT_FLOAT_EQ(after.x, held.x);
    EXPECT_FLOAT_EQ(after.y, held.y);
    release(m);
}

TEST(RulesBallInHand, ReSpotStepsLeftUntilEveryBallIsClear) {
    // After an invalid break the cue ball goes back to its marker; two balls lie by it, so
    // it steps left 0.1 at a time, each step checked against every ball again.
    Match m({.level = 1});
    const Vec3 marker = m.startMarker();
    const rules::Shot miss = rules::plainMiss(m);
    GameObject& right = m.ball(2);
    GameObject& left = m.ball(3);
    m.place(right, {marker.x + 0.25f, marker.y + 0.1f});
    m.place(left, {marker.x - 0.55f, marker.y});
    m.waitForQuietBubble();
    ASSERT_TRUE(m.playShot(miss.target, miss.strength));
    EXPECT_TRUE(
        m.waitForBubble(Localization::Get(StaticStrings::offlineModePlayer2Name + " turn"), 7.f));

    // 0.25 + 0.1 k must reach 0.38 across the near ball's offset, and then the spot must
    // get past the far ball: -0.55 - 0.38 and beyond, ten steps.
    const Vec3 spot = m.cueBall().transform().position();
    EXPECT_NEAR(spot.x, marker.x - 1.f, 1e-4f);
    EXPECT_FLOAT_EQ(spot.y, marker.y);
    EXPECT_EQ(m.logCount("! ceneter "), 1);
    for (GameObject* b : {&right, &left}) {
        const Vec3 p = b->transform().position();
        const float dx = p.x - spot.x, dy = p.y - spot.y;
        EXPECT_GE(dx * dx + dy * dy, 0.38f * 0.38f);
    }
}

TEST(RulesBallInHand, ACushionUnderTheBallInHandPullsItBackOut) {
    Match m({.level = 4});
    inHandOnTable4(m);
    GameObject& ball = m.cueBall();
    Rigidbody& body = *ball.GetComponent<Rigidbody>();
    // Into the left cushion: the limits stop the centre at the rubber's line, where the
    // cushion's volume reaches over the ball.
    const Vec3 from = ball.transform().position();
    const Vec2 start = m.h.toScreen(from);
    const Vec2 end = m.h.toScreen({-3.f, from.y + 0.6f, from.z});
    m.h.press(start);
    m.run(kFrame);
    bool flagged = false, heldByCode = false;
    for (int i = 1; i <= 12; ++i) {
        m.h.move(start + (end - start) * (float(std::min(i, 8)) / 8.f));
        m.run(kFrame);
        flagged = flagged || GlobalGameHandler::isBumper;
        heldByCode = heldByCode || (GlobalGameHandler::isBumper && body.isKinematic());
    }
    EXPECT_TRUE(flagged);
    EXPECT_TRUE(heldByCode);
    EXPECT_EQ(m.logCount("True   True"), 1);
    release(m);
    m.run(0.5f);
    // Walked back along its way in, out of the volume: handed back to physics.
    EXPECT_FALSE(GlobalGameHandler::isBumper);
    EXPECT_FALSE(body.isKinematic());
    EXPECT_GE(ball.transform().position().x, -1.0013934f);
}

TEST(RulesBallInHand, LeavingACushionClearsTheFlagEvenOutOfHand) {
    Match m({.level = 4});
    GlobalGameHandler::isBumper = true;
    GameManager::Instance().hasCueInHand = false;
    GameObject& ball = m.cueBall();
    const Vec3 at = ball.transform().position();
    // Put the ball on the left cushion's line, then back in the open.
    m.place(ball, {-1.0013934f, at.y});
    m.run(3 * kFrame);
    m.place(ball, {0.f, at.y});
    m.run(3 * kFrame);
    EXPECT_FALSE(GlobalGameHandler::isBumper);
}

TEST(RulesRewind, HistoryHoldsElevenSnapshotsAtMost) {
    Match m;
    TimeBody& body = *m.cueBall().GetComponent<TimeBody>();
    size_t most = 0;
    for (int frame = 0; frame < 120; ++frame) {
        m.run(kFrame);
        most = std::max(most, body.pointsInTime.size());
    }
    EXPECT_EQ(most, 11u);
    EXPECT_EQ(body.pointsInTime.size(), 11u);
    EXPECT_FALSE(body.isRewinding);
}

TEST(RulesRewind, WalksBackNewestFirstAndHoldsWhenTheHistoryRunsOut) {
    Match m;
    GameObject& ball = m.cueBall();
    TimeBody& body = *ball.GetComponent<TimeBody>();
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    // Roll the ball slowly along x so every tick leaves a different place behind.
    rb.setVelocity({1.f, 0, 0});
    m.run(0.5f);
    ASSERT_EQ(body.pointsInTime.size(), 11u);
    const Vec3 oldest = body.pointsInTime.back().position;

    GlobalGameHandler::isBumper = true;
    m.run(0.4f);
    // Ten ticks back at most, and no further however long the flag holds.
    EXPECT_NEAR(ball.transform().position().x, oldest.x, 0.05f);
    EXPECT_TRUE(rb.isKinematic());
    m.run(0.5f);
    EXPECT_NEAR(ball.transform().position().x, oldest.x, 0.05f);
    EXPECT_TRUE(rb.isKinematic());

    GlobalGameHandler::isBumper = false;
    m.run(2 * kFrame);
    EXPECT_FALSE(rb.isKinematic());
    EXPECT_FALSE(body.isRewinding);
}

TEST(RulesRewind, AnEmptyHistoryChangesNothing) {
    Match m;
    GameObject& ball = m.cueBall();
    TimeBody& body = *ball.GetComponent<TimeBody>();
    body.pointsInTime.clear();
    const Vec3 before = ball.transform().position();
    body.StartRewind();
    body.FixedUpdate();
    EXPECT_FALSE(body.isRewinding);
    EXPECT_FALSE(ball.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(ball.transform().position(), before);
}

TEST(RulesRewind, NeverWalksBackToWhereTheBallWasOutOfPlay) {
    Match m;
    GameObject& ball = m.cueBall();
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    LockZPosition& state = *ball.GetComponent<LockZPosition>();
    // Out of play and dropping below the cloth, as a pot leaves the ball.
    state.ballActive = false;
    rb.setConstraints(RigidbodyConstraints::None);
    rb.setVelocity({0.5f, 0, 2.f});
    m.run(0.3f);
    ASSERT_GT(ball.transform().position().z, 0.2f);

    // Put back on the cloth by a hand that leaves the history alone, then onto a cushion.
    const Vec3 marker = m.startMarker();
    rb.setConstraints(FreezePositionZ);
    m.place(ball, {marker.x, marker.y});
    ball.transform().setPosition({marker.x, marker.y, 0});
    state.ballActive = true;
    GlobalGameHandler::isBumper = true;
    float farthestOff = 0;
    for (int frame = 0; frame < 30; ++frame) {
        m.run(kFrame);
        farthestOff = std::max(farthestOff, std::fabs(ball.transform().position().z));
    }
    EXPECT_LE(farthestOff, 0.01f);
    GlobalGameHandler::isBumper = false;
}

}  // namespace

namespace {

/// A spot detector as a scene would bind it: a ball-sized trigger volume on a body moved by
/// code.
FindNewWhiteBallPosition& spotDetector() {
    GameObject& g = GameObject::Create("SpotDetector");
    auto& shape = g.AddComponent<SphereCollider>();
    shape.radius = 0.19f;
    shape.isTrigger = true;
    auto& body = g.AddComponent<Rigidbody>();
    body.setKinematic(true);
    body.useGravity = false;
    return g.AddComponent<FindNewWhiteBallPosition>();
}

struct SpotCase {
    std::string name;
    std::vector<float> ballsAt;  ///< x of object balls on the detector's line
    float endsAt;                ///< x where the detector stops
};

std::ostream& operator<<(std::ostream& out, const SpotCase& c) { return out << c.name; }

class RulesSpotDetector : public testing::TestWithParam<SpotCase> {};

TEST_P(RulesSpotDetector, StepsLeftUntilNoBallIsInsideThenPutsTheCueBallBack) {
    const SpotCase& c = GetParam();
    Match m;
    const float y = FindNewWhiteBallPosition::kDetectorStart.y;
    std::vector<GameObject*> keep;
    for (size_t i = 0; i < c.ballsAt.size(); ++i) keep.push_back(&m.ball(int(i) + 1));
    m.parkAllBut(keep);
    for (size_t i = 0; i < keep.size(); ++i) m.place(*keep[i], {c.ballsAt[i], y});
    m.place(m.cueBall(), {3.f, 1.f});
    FindNewWhiteBallPosition& detector = spotDetector();
    m.run(3 * kFrame);

    detector.findNewPosition();
    ASSERT_TRUE(m.h.runUntil([&] { return !detector.findNew; }, 5.f)) << "never stopped";
    EXPECT_NEAR(detector.transform().position().x, c.endsAt, 1e-4f);
    const Vec3 start = GameManager::Instance().WhiteBallStartPos;
    EXPECT_EQ(m.cueBall().transform().position(), start);
    EXPECT_TRUE(m.cueBall().activeSelf());
}

// The volume (0.19) meets a ball (0.18) a quarter unit in front of the table: a ball is
// inside while it lies within 0.28 along the line.
const SpotCase kSpotCases[] = {
    {"FreeStart", {}, 0.f},
    {"OneBallOnTheStart", {0.f}, -0.3f},
    {"ASecondBallTakesOverAsTheFirstIsLeft", {0.f, -0.5f}, -0.8f},
};

INSTANTIATE_TEST_SUITE_P(Cases, RulesSpotDetector, testing::ValuesIn(kSpotCases),
                         [](const auto& info) { return info.param.name; });

enum class Placement { ReSpot, SpotDetector };

std::ostream& operator<<(std::ostream& out, Placement p) {
    return out << (p == Placement::ReSpot ? "ReSpot" : "SpotDetector");
}

class RulesRewindAfterPlacement : public testing::TestWithParam<Placement> {};

TEST_P(RulesRewindAfterPlacement, StartsFromThePlaceTheGameChose) {
    Match m;
    m.parkAllBut({});
    GameObject& ball = m.cueBall();
    // Rolling across the table, so the history holds a path the ball has since left.
    ball.GetComponent<Rigidbody>()->setVelocity({1.f, 0.3f, 0});
    m.run(0.5f);
    if (GetParam() == Placement::ReSpot) {
        m.cue().getNewWhiteBallPosition(true);
    } else {
        FindNewWhiteBallPosition& detector = spotDetector();
        detector.findNewPosition();
        ASSERT_TRUE(m.h.runUntil([&] { return !detector.findNew; }, 5.f));
    }
    const Vec3 placed = ball.transform().position();

    // A cushion flag now has no way back to offer: the ball holds its new place.
    GlobalGameHandler::isBumper = true;
    m.run(0.4f);
    EXPECT_LT(distance(ball.transform().position(), placed), 1e-4f);
    GlobalGameHandler::isBumper = false;
}

INSTANTIATE_TEST_SUITE_P(Placements, RulesRewindAfterPlacement,
                         testing::Values(Placement::ReSpot, Placement::SpotDetector),
                         [](const auto& info) {
                             return info.param == Placement::ReSpot ? "ReSpot" : "SpotDetector";
                         });

}  // namespace
