#include <gtest/gtest.h>

#include <cmath>

#include "controls/ShotPowerScript.h"
#include "controls/SpinController.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "game/spin_support.h"
#include "match/CueController.h"

using namespace engine;

namespace {

/// The marker's place on the large ball and the dot's on the small icon, both measured from
/// their centres in the large ball's units (the icon is the same picture, shrunk).
Vec2 markerOffset(const spin::Selector& s) {
    const Vec3 m = s.marker.transform().position(), c = s.centre();
    return {m.x - c.x, m.y - c.y};
}

Vec2 dotOffset(const spin::Selector& s) {
    const Vec3 d = s.dot.transform().localPosition;
    return {d.x, d.y};
}

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void expectOffset(const CueController& cue, Vec2 onBall) {
    EXPECT_FLOAT_EQ(cue.trickShotAdd.x, 0);
    EXPECT_NEAR(cue.trickShotAdd.y, -onBall.x / 20, 1e-4);
    EXPECT_NEAR(cue.trickShotAdd.z, -onBall.y / 20, 1e-4);
}

}  // namespace

TEST(SpinSelector, TheIconOpensTheLargeBallOverADarkBackdropThatTakesThePresses) {
    shot::Table t;
    const spin::Selector s = spin::selector(t);
    EXPECT_FALSE(s.big.activeInHierarchy());
    spin::open(t);
    EXPECT_TRUE(t.cue().spinShowed);
    ASSERT_TRUE(s.big.activeInHierarchy());
    EXPECT_NEAR(s.marker.transform().position().z, -4.04f, 1e-4);
    EXPECT_TRUE(s.backdrop.GetComponent<BoxCollider>()->enabled());
    EXPECT_GT(s.backdrop.GetComponent<SpriteRenderer>()->color.a, 0.5f);

    // A pull on the power bar or a drag across the table meets the backdrop instead.
    const Quat aim = t.cue().cue->transform().rotation();
    const Vec3 knob = t.bar().initialPos;
    t.h.drag(t.h.toScreen(knob), t.h.toScreen({knob.x, knob.y - 3, knob.z}), 8);
    t.h.drag(t.h.toScreen({-4, 1, 0}), t.h.toScreen({-3, -2, 0}), 8);
    t.h.step(3);
    EXPECT_FALSE(t.cue().shouldShot);
    EXPECT_EQ(t.cue().cue->transform().rotation(), aim);
    EXPECT_TRUE(t.cue().spinShowed);
}

struct Drag {
    const char* name;
    Vec2 to;      ///< where the pointer goes, from the large ball's centre
    Vec2 marker;  ///< where the marker ends
};

class SpinSelectorDrag : public ::testing::TestWithParam<Drag> {};

TEST_P(SpinSelectorDrag, TheMarkerFollowsWithinItsDiscAndTheDotAndOffsetFollowIt) {
    shot::Table t;
    const spin::Selector s = spin::selector(t);
    spin::open(t);
    spin::drag(t, {0, 0}, GetParam().to);
    expectNear(markerOffset(s), GetParam().marker);
    expectNear(dotOffset(s), GetParam().marker);
    expectOffset(t.cue(), GetParam().marker);
    EXPECT_NEAR(s.marker.transform().position().z, -4.04f, 1e-4);
    // Letting go closes the selector and keeps the choice.
    EXPECT_FALSE(t.cue().spinShowed);
    EXPECT_FALSE(s.big.activeInHierarchy());
    EXPECT_FALSE(s.backdrop.GetComponent<BoxCollider>()->enabled());
}

constexpr float kDiag = spin::kReach / 1.41421356f;

INSTANTIATE_TEST_SUITE_P(Spin, SpinSelectorDrag,
                         ::testing::Values(Drag{"FullRight", {2.0f, 0}, {spin::kReach, 0}},
                                           Drag{"FullTop", {0, 1.9f}, {0, spin::kReach}},
                                           Drag{"FullBottomLeft", {-1.4f, -1.4f}, {-kDiag, -kDiag}},
                                           Drag{"BeyondTheEdgeInItsDirection",
                                                {1.9f, 0.6f},
                                                {spin::kReach * 1.9f / std::hypot(1.9f, 0.6f),
                                                 spin::kReach * 0.6f / std::hypot(1.9f, 0.6f)}},
                                           Drag{"InsideTheDisc", {0.5f, -0.8f}, {0.5f, -0.8f}},
                                           Drag{"Centre", {0, 0}, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpinSelector, ADotFullyRightGivesTheSideOffsetAlone) {
    shot::Table t;
    spin::open(t);
    spin::drag(t, {0, 0}, {2.0f, 0});
    EXPECT_FLOAT_EQ(t.cue().trickShotAdd.x, 0);
    EXPECT_NEAR(t.cue().trickShotAdd.y, -0.0825f, 1e-5);
    EXPECT_NEAR(t.cue().trickShotAdd.z, 0, 1e-5);
}

TEST(SpinSelector, OffTheLargeBallTheMarkerStopsFollowing) {
    shot::Table t;
    const spin::Selector s = spin::selector(t);
    spin::open(t);
    spin::drag(t, {0, 0}, {1.0f, 0}, 3);
    spin::open(t);
    // From the marker out over the backdrop, then back onto the ball.
    const Vec3 c = s.centre();
    t.h.press(t.h.toScreen({c.x + 1, c.y, c.z}));
    t.h.step();
    t.h.move(t.h.toScreen({c.x + 3, c.y + 1, c.z}));
    t.h.step(2);
    expectNear(markerOffset(s), {1, 0});
    t.h.move(t.h.toScreen({c.x + 0.5f, c.y + 0.5f, c.z}));
    t.h.step();
    t.h.release(t.h.toScreen({c.x + 0.5f, c.y + 0.5f, c.z}));
    t.h.step();
    expectNear(markerOffset(s), {0.5f, 0.5f});
    expectOffset(t.cue(), {0.5f, 0.5f});
}

TEST(SpinSelector, ReopeningWithinTheTurnContinuesFromWhereTheMarkerAndDotAre) {
    shot::Table t;
    const spin::Selector s = spin::selector(t);
    spin::open(t);
    spin::drag(t, {0, 0}, {1.0f, 0});
    spin::open(t);
    expectNear(markerOffset(s), {1, 0});
    expectNear(dotOffset(s), {1, 0});
    spin::drag(t, {1.0f, 0}, {1.0f, 0.5f});
    expectNear(markerOffset(s), {1, 0.5f});
    expectNear(dotOffset(s), {1, 0.5f});
    expectOffset(t.cue(), {1, 0.5f});
    // A tap elsewhere moves both to the tapped point.
    spin::setSpin(t, {-0.4f, -1.2f});
    expectNear(markerOffset(s), {-0.4f, -1.2f});
    expectNear(dotOffset(s), {-0.4f, -1.2f});
    expectOffset(t.cue(), {-0.4f, -1.2f});
}

TEST(SpinSelector, TheShotResetsTheSelectorAndTheOffset) {
    shot::Table t;
    const spin::Selector s = spin::selector(t);
    const Vec3 markerRest = s.marker.transform().localPosition;
    const Vec3 dotRest = s.dot.transform().localPosition;
    spin::setSpin(t, {0.6f, 1.2f});
    ASSERT_FALSE(t.cue().trickShotAdd.approxZero());
    t.shoot(10);
    // While the balls roll the icon does not open the selector.
    t.h.step(5);
    spin::open(t);
    EXPECT_FALSE(t.cue().spinShowed);
    EXPECT_FALSE(s.big.activeInHierarchy());
    ASSERT_TRUE(t.waitForControls());
    EXPECT_EQ(s.marker.transform().localPosition, markerRest);
    EXPECT_EQ(s.dot.transform().localPosition, dotRest);
    EXPECT_EQ(t.cue().trickShotAdd, Vec3::zero());
    // The next turn's selector starts from the centre.
    spin::setSpin(t, {0, -1.0f});
    expectOffset(t.cue(), {0, -1.0f});
}

TEST(SpinSelector, PressesWhileTheSideMayNotActOrTheSelectorIsClosedChangeNothing) {
    shot::Table t;
    const spin::Selector s = spin::selector(t);
    t.cue().isServer = false;
    spin::open(t);
    EXPECT_FALSE(t.cue().spinShowed);
    EXPECT_FALSE(s.big.activeInHierarchy());
    t.cue().isServer = true;

    // Letting go when nothing is open changes nothing.
    s.controller.hideController();
    EXPECT_FALSE(t.cue().spinShowed);
    EXPECT_EQ(t.cue().trickShotAdd, Vec3::zero());

    // A second tap while the large ball is still fading out neither moves the marker nor
    // leaves a press behind that would steer it later.
    spin::open(t);
    const Vec3 c = s.centre();
    const Vec2 first = t.h.toScreen({c.x + 1, c.y, c.z});
    const Vec2 second = t.h.toScreen({c.x - 1, c.y + 1, c.z});
    t.h.press(first);
    t.h.step();
    t.h.release(first);
    t.h.step();
    t.h.press(second);
    t.h.step();
    t.h.release(second);
    t.h.step();
    EXPECT_FALSE(s.controller.mouseDown);
    expectNear(markerOffset(s), {1, 0});
    expectOffset(t.cue(), {1, 0});
}
