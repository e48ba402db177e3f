#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "match/TimeBody.h"

using namespace engine;

namespace {

constexpr float kClearance = 0.38f;
/// Object balls of a line sit this far apart: near touching, but never pressed together.
constexpr float kLineSpacing = 0.37f;

enum class Blockers { Two, Three, Five, RowAcross };
enum class Scratch { Direct, Played };

struct RespotCase {
    int level;
    Blockers blockers;
    Scratch scratch;
};

std::string blockersName(Blockers b) {
    switch (b) {
        case Blockers::Two:
            return "TwoBalls";
        case Blockers::Three:
            return "ThreeBalls";
        case Blockers::Five:
            return "FiveBalls";
        case Blockers::RowAcross:
            return "RowAcross";
    }
    return "";
}

std::string caseName(const RespotCase& c) {
    return "Table" + std::to_string(c.level) + blockersName(c.blockers) +
           (c.scratch == Scratch::Played ? "Potted" : "Direct");
}

std::ostream& operator<<(std::ostream& out, const RespotCase& c) { return out << caseName(c); }

bool inside(const TableLayout& t, Vec3 p) {
    constexpr float slack = 1e-4f;
    return p.x >= t.xMin - slack && p.x <= t.xMax + slack && p.y >= t.yMin - slack &&
           p.y <= t.yMax + slack;
}

/// Where the balls that crowd the start marker go. A line runs left from the marker and, when
/// the left cushion comes first, carries on to its right; a row crosses the whole table
/// through the marker, so nothing on the marker's line is free.
std::vector<Vec2> crowd(const TableLayout& t, Blockers blockers, size_t rackSize) {
    const Vec2 spot = t.cueBall;
    std::vector<Vec2> at;
    if (blockers == Blockers::RowAcross) {
        // Gaps under twice the clearance leave no room between the balls or at the ends.
        const size_t n = std::min(rackSize, size_t(std::ceil(t.width() / 0.7f)));
        const float gap = t.width() / float(n);
        EXPECT_LT(gap, 2 * kClearance - 0.02f) << "too few balls to cross the table";
        for (size_t i = 0; i < n; ++i) at.push_back({t.xMin + gap * (float(i) + 0.5f), spot.y});
        return at;
    }
    const int n = blockers == Blockers::Two ? 2 : blockers == Blockers::Three ? 3 : 5;
    int right = 0;
    for (int k = 0; k < n; ++k) {
        const float x = spot.x - kLineSpacing * float(k);
        at.push_back({x >= t.xMin ? x : spot.x + kLineSpacing * float(++right), spot.y});
    }
    return at;
}

/// The rack's balls put where `crowd` says, the others off the table; returns those in play.
std::vector<GameObject*> crowdTheMarker(shot::Table& t, Blockers blockers) {
    const std::vector<GameObject*> rack = t.objectBalls();
    const std::vector<Vec2> at = crowd(t.layout(), blockers, rack.size());
    EXPECT_LE(at.size(), rack.size());
    std::vector<GameObject*> used(rack.begin(),
                                  rack.begin() + long(std::min(at.size(), rack.size())));
    t.parkAllBut(used);
    for (size_t i = 0; i < used.size(); ++i) t.place(*used[i], at[i]);
    return used;
}

/// The pocket nearest the top right corner of the playing area.
Vec2 topRightPocket(const shot::Table& t) {
    const Vec2 corner{t.layout().xMax, t.layout().yMax};
    const auto pockets = t.pockets();
    return *std::min_element(pockets.begin(), pockets.end(), [&](Vec2 a, Vec2 b) {
        return std::hypot(a.x - corner.x, a.y - corner.y) <
               std::hypot(b.x - corner.x, b.y - corner.y);
    });
}

/// Pots the cue ball into the top right pocket with a pointer shot and waits for the controls.
void scratch(shot::Table& t) {
    const TableLayout& l = t.layout();
    t.place(t.cueBall(), {l.xMax - 0.6f, l.yMax - 0.6f});
    t.aimAt(topRightPocket(t));
    GameManager::Instance().ballsStriked = true;  // past the break, whose own fault would win
    t.shoot(10);
    ASSERT_TRUE(t.h.runUntil([] { return LockZPosition::isStiger; }, 5.f)) << "cue ball potted";
    ASSERT_TRUE(t.waitForControls());
}

/// The cue ball is where a player can play it: on the cloth inside the limits, in play, clear
/// of every object ball; it stays there, and the next shot moves it.
void expectPlayableCueBall(shot::Table& t, const std::vector<GameObject*>& balls) {
    GameObject& cue = t.cueBall();
    const Vec3 spot = cue.transform().position();
    EXPECT_TRUE(inside(t.layout(), spot)) << "at " << spot.x << ", " << spot.y;
    EXPECT_NEAR(spot.z, 0.f, 1e-3f);
    EXPECT_TRUE(cue.activeSelf());
    EXPECT_TRUE(cue.GetComponent<LockZPosition>()->ballActive);
    const GameObject* nearest = nullptr;
    for (GameObject* b : balls) {
        EXPECT_GE(planeDistance(b->transform().position(), spot), kClearance - 1e-4f)
            << "ball " << b->name;
        if (!nearest || planeDistance(b->transform().position(), spot) <
                            planeDistance(nearest->transform().position(), spot))
            nearest = b;
    }

    t.h.runFor(2.f);
    const Vec3 later = cue.transform().position();
    EXPECT_LT(distance(later, spot), 1e-3f)
        << "moved to " << later.x << ", " << later.y << ", " << later.z;
    EXPECT_FALSE(GlobalGameHandler::isBumper);
    EXPECT_FALSE(t.body(cue).isKinematic());

    // Away from the nearest ball, so the shot is the cue ball's own run.
    const Vec3 from = nearest ? nearest->transform().position() : Vec3{later.x - 1, later.y, 0};
    t.aimAt({2 * later.x - from.x, 2 * later.y - from.y});
    t.shoot(8);
    float farthest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        t.h.step();
        farthest = std::max(farthest, planeDistance(cue.transform().position(), later));
    }
    EXPECT_GT(farthest, 0.1f) << "the shot moved it";
}

class RulesRespot : public testing::TestWithParam<RespotCase> {};

TEST_P(RulesRespot, TheCueBallComesBackOnTheClothClearOfTheBalls) {
    const RespotCase& c = GetParam();
    shot::Table t(c.level);
    const std::vector<GameObject*> balls = crowdTheMarker(t, c.blockers);
    if (c.scratch == Scratch::Played) {
        scratch(t);
        if (HasFatalFailure()) return;
    } else {
        // As the hand-over leaves it: the cue ball in hand for the side at the table.
        ASSERT_TRUE(GameManager::Instance().hasCueInHand);
        t.cue().getNewWhiteBallPosition(true);
        t.h.step(3);
    }
    expectPlayableCueBall(t, balls);
}

std::vector<RespotCase> respotCases() {
    std::vector<RespotCase> cases;
    for (int level : {1, 2, 3, 4, 5, 6, 8, 12, 14, 18})
        for (Blockers b : {Blockers::Two, Blockers::Three, Blockers::Five, Blockers::RowAcross})
            // The thinned racks of levels 12 and 18 hold too few balls to cross their tables;
            // the long table of level 6 keeps its full rack.
            if (b != Blockers::RowAcross || (level != 12 && level != 18))
                cases.push_back({level, b, Scratch::Direct});
    for (int level : {2, 3, 4, 5, 10})
        for (Blockers b : {Blockers::Two, Blockers::Three, Blockers::RowAcross})
            cases.push_back({level, b, Scratch::Played});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tables, RulesRespot, testing::ValuesIn(respotCases()),
                         [](const auto& info) { return caseName(info.param); });

TEST(RulesRespotSearch, WhenTheLeftRunsOutTheNearestFreeSpotToTheRightIsTaken) {
    // Table 4 is narrow: three balls from the marker to the left leave no room before the
    // cushion, so the spot is the first one to the right at the clearance, four steps on.
    shot::Table t(4);
    const std::vector<GameObject*> balls = crowdTheMarker(t, Blockers::Three);
    t.cue().getNewWhiteBallPosition(true);
    const Vec3 spot = t.cueBall().transform().position();
    EXPECT_NEAR(spot.x, t.layout().cueBall.x + 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(spot.y, t.layout().cueBall.y);
}

struct StrayCase {
    std::string name;
    Vec3 offset;  ///< from where the shot left the cue ball
    bool outOfPlay;
};

std::ostream& operator<<(std::ostream& out, const StrayCase& c) { return out << c.name; }

class RulesRespotAtTheHandOver : public testing::TestWithParam<StrayCase> {};

TEST_P(RulesRespotAtTheHandOver, ACueBallThatStrayedIsPutBackOnItsMarker) {
    const StrayCase& c = GetParam();
    shot::Table t(5);
    t.parkAllBut({});
    GameManager::Instance().ballsStriked = true;  // past the break, which re-spots anyway
    t.aimAngle(90);
    t.shoot(3);
    t.h.runFor(0.3f);
    // Where no shot should leave it, at rest until the hand-over.
    GameObject& cue = t.cueBall();
    const Vec3 at = cue.transform().position();
    t.place(cue, {at.x, at.y});
    cue.transform().setPosition(at + c.offset);
    if (c.outOfPlay) cue.GetComponent<LockZPosition>()->ballActive = false;
    ASSERT_TRUE(t.waitForControls());

    const Vec3 spot = cue.transform().position();
    EXPECT_NEAR(spot.x, t.layout().cueBall.x, 1e-4f);
    EXPECT_NEAR(spot.y, t.layout().cueBall.y, 1e-4f);
    expectPlayableCueBall(t, {});
}

const StrayCase kStrayCases[] = {
    {"BelowTheCloth", {0, 0, 0.4f}, false},
    {"AboveTheCloth", {0, 0, -0.4f}, false},
    {"PastTheRails", {4.f, 0, 0}, false},
    {"OutOfPlay", {0, 0, 0}, true},
};

INSTANTIATE_TEST_SUITE_P(Strays, RulesRespotAtTheHandOver, testing::ValuesIn(kStrayCases),
                         [](const auto& info) { return info.param.name; });

TEST(RulesRespotAtTheHandOverJaws, ACueBallRestingInAPocketsJawsIsLeftThere) {
    // Where full-power breaks on table 5 can leave it: a little past the limits, in the
    // mouth of the bottom left pocket, and still a ball to play.
    shot::Table t(5);
    t.parkAllBut({});
    GameManager::Instance().ballsStriked = true;
    t.aimAngle(90);
    t.shoot(3);
    t.h.runFor(0.3f);
    const Vec2 jaws{t.layout().xMin + 0.08f, t.layout().yMin - 0.038f};
    t.place(t.cueBall(), jaws);
    ASSERT_TRUE(t.waitForControls());
    const Vec3 at = t.cueBall().transform().position();
    EXPECT_NEAR(at.x, jaws.x, 1e-3f);
    EXPECT_NEAR(at.y, jaws.y, 1e-3f);
    EXPECT_EQ(t.logCount("re-spotting"), 0);
}

}  // namespace
