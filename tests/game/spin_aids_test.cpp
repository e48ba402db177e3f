/*
 * Plays a table through pointer input and checks the aids a player aims with: the fine-aim strip,
 * the ring on the ghost ball, the ball shadows, the masks beside the table and the spin picture on
 * the cue. Each test builds its own shot::Table and finds scene objects by name, so renaming an
 * object in the scene breaks the lookup. Pointer events are followed by frame steps before the
 * result is read. The last tests share a view of the stick and its spin picture, and one of them
 * runs over a list of ways to hide both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "controls/CircleLineRenderer.h"
#include "controls/FakeShadowController.h"
#include "controls/ShotPowerScript.h"
#include "controls/offsetRotate.h"
#include "engine/audio/Audio.h"
#include "engine/physics/ClothContact.h"
#include "engine/render/Renderers.h"
#include "game/spin_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

GameObject& strip() { return *GameObject::Find("FineAimStrip")->transform().find("Wheel"); }

float cueDegrees(const shot::Table& t) { return t.cue().cue->transform().eulerAngles().z; }

/// Turning of the cue by a slow upward drag at `x` (scene), from y -2 to y 0.
float turnByDrag(shot::Table& t, float x) {
    const float before = cueDegrees(t);
    t.h.drag(t.h.toScreen({x, -2.f, 0}), t.h.toScreen({x, 0.f, 0}), 40);
    t.h.step(3);
    float turned = cueDegrees(t) - before;
    // The angle wraps at a full turn, so the difference is brought back to the short way round:
    // from 359 to 1 gives -358, which becomes 2.
    if (turned > 180) turned -= 360;
    if (turned < -180) turned += 360;
    return std::fabs(turned);
}

GameObject& shadowOf(GameObject& ball) {
    return *ball.GetComponent<FakeShadowController>()->shadow.get();
}

// A failed ASSERT leaves only this helper, so a caller's loop still goes on to the next ball; the
// ball's name in the messages tells which one failed.
void expectShadowBehind(GameObject& ball) {
    GameObject& shadow = shadowOf(ball);
    ASSERT_TRUE(shadow.activeInHierarchy()) << ball.name;
    const Vec3 b = ball.transform().position();
    const Vec3 centre = GameObject::Find("Table")->transform().position();
    // The push is 0.04 long: a ball 3 right and 4 up from the centre, at the same depth, gets
    // 0.024 and 0.032. Depth is checked separately below, as a fixed 0.04 added to the ball's z.
    const Vec3 away = (b - centre).normalized() * 0.04f;
    const Vec3 s = shadow.transform().position();
    EXPECT_NEAR(s.x, b.x + away.x, 1e-4) << ball.name;
    EXPECT_NEAR(s.y, b.y + away.y, 1e-4) << ball.name;
    EXPECT_NEAR(s.z, b.z + 0.04f, 1e-4) << ball.name;
}

}  // namespace

TEST(SpinAimAids, HoldingTheStripAimsFinelyAndScrollsItsPictureWithASound) {
    shot::Table t;
    // The flag does not belong to the table, so a true value left from earlier would make the
    // check after the press prove nothing.
    EXPECT_FALSE(GlobalGameHandler::isDrageDecrese);
    GameObject& wheel = strip();
    auto* tick = wheel.GetComponent<AudioSource>();
    const Vec3 at = wheel.transform().position();
    t.h.press(t.h.toScreen(at));
    t.h.step();
    EXPECT_TRUE(GlobalGameHandler::isDrageDecrese);
    t.h.move(t.h.toScreen({at.x, at.y - 1.5f, at.z}));
    t.h.step();
    EXPECT_TRUE(tick->enabled());
    const Vec2 offset = wheel.GetComponent<MeshRenderer>()->material->mainTextureOffset;
    EXPECT_FLOAT_EQ(offset.x, 0);
    // The picture follows the pointer's scene height, not the distance dragged: with the wheel at
    // y 0 the expected offset is -1.5 / kUnitsPerRepeat.
    EXPECT_NEAR(offset.y, (at.y - 1.5f) / offsetRotate::kUnitsPerRepeat, 0.01f);
    t.h.release(t.h.toScreen({at.x, at.y - 1.5f, at.z}));
    t.h.step();
    EXPECT_FALSE(GlobalGameHandler::isDrageDecrese);
    EXPECT_FALSE(tick->enabled());
}

TEST(SpinAimAids, TheSameDragTurnsTheCueFarLessOnTheStripThanOnTheTable) {
    shot::Table t;
    const float onTable = turnByDrag(t, 4.5f);
    // The cue starts this drag where the first one left it, which does no harm because turnByDrag
    // measures only the change.
    const float onStrip = turnByDrag(t, strip().transform().position().x);
    EXPECT_GT(onTable, 1.f);
    // Without this a strip that does not turn the cue at all would pass the comparison below.
    EXPECT_GT(onStrip, 0.f);
    EXPECT_LT(onStrip, onTable / 10);
}

TEST(SpinAimAids, TheGhostBallCarriesARingJustInsideTheCueBall) {
    shot::Table t;
    GameObject* ghost = GameObject::Find("Circle");
    ASSERT_NE(ghost, nullptr);
    auto* ring = ghost->GetComponentInChildren<CircleLineRenderer>();
    ASSERT_NE(ring, nullptr);
    const LineRenderer& line = *ring->lineRenderer.get();
    EXPECT_TRUE(line.enabled());
    // The points are relative to the ghost ball, so the ring moves with it and the radius can be
    // measured from the origin.
    EXPECT_FALSE(line.useWorldSpace);
    ASSERT_EQ(line.positions.size(), 21u);
    const float r = kBallRadius * 0.95f;
    // First and last point coincide, which closes the ring with 20 segments. Sine gives x and
    // cosine gives y, so the 20 degrees are counted from the upward axis.
    for (size_t i : {size_t(0), size_t(20)}) {
        EXPECT_NEAR(line.positions[i].x, std::sin(20 * kPi / 180) * r, 1e-5);
        EXPECT_NEAR(line.positions[i].y, std::cos(20 * kPi / 180) * r, 1e-5);
    }
    for (const Vec3& p : line.positions) EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-5);
    // The ring stands where the cue ball will meet the first ball.
    const Vec3 ghostAt = ghost->transform().position();
    EXPECT_NEAR(ghostAt.x, t.cue().endPosition.x, 1e-5);
    EXPECT_NEAR(ghostAt.y, t.cue().endPosition.y, 1e-5);
}

TEST(SpinAimAids, EveryBallInPlayFeelsTheClothAndHasAShadowPushedAwayFromTheCentre) {
    shot::Table t;
    for (const auto& ref : GameManager::Instance().balls) {
        GameObject& ball = *ref.get();
        EXPECT_NE(ball.GetComponent<ClothContact>(), nullptr) << ball.name;
        expectShadowBehind(ball);
    }
    // A ball right over the table's centre casts its shadow straight behind it.
    GameObject& one = t.ball(1);
    const Vec3 centre = GameObject::Find("Table")->transform().position();
    t.parkAllBut({&one});
    t.place(one, {centre.x, centre.y});
    t.h.step();
    const Vec3 s = shadowOf(one).transform().position();
    // Here the direction from the centre has no x or y part, so the shadow gets no sideways push.
    EXPECT_NEAR(s.x, centre.x, 1e-5);
    EXPECT_NEAR(s.y, centre.y, 1e-5);
    // Parked balls are out of play and lose theirs.
    EXPECT_FALSE(shadowOf(t.ball(2)).activeInHierarchy());
}

TEST(SpinAimAids, APottedCueBallLosesItsShadowForTheRestOfTheLevel) {
    shot::Table t;
    t.parkAllBut({});
    GameManager::Instance().ballsStriked = true;
    const Vec2 pocket = t.pockets().front();
    // Starts the cue ball 1.2 across and 1 up or down from the pocket, on the side towards the
    // origin: a pocket at (-6, 3) gives (-4.8, 2).
    const Vec2 from{pocket.x + (pocket.x < 0 ? 1.2f : -1.2f),
                    pocket.y + (pocket.y < 0 ? 1.f : -1.f)};
    t.place(t.cueBall(), from);
    t.h.step(2);
    t.aimAt(pocket);
    t.shoot(8);
    ASSERT_TRUE(t.waitForControls());
    // Proves the ball really went in; after a miss the shadow checks below would be about the
    // wrong situation.
    ASSERT_GT(t.logCount("Disable White ball"), 0);
    GameObject& white = t.cueBall();
    EXPECT_FALSE(shadowOf(white).activeInHierarchy());
    EXPECT_FALSE(white.GetComponent<FakeShadowController>()->enabled());
    // Back in play, placed by hand, still without one.
    white.SetActive(true);
    // Active object and ballActive are both restored, so the shadow's absence can't be put down to
    // the ball being out of play. Its disabled controller is left as it is.
    white.GetComponent<LockZPosition>()->ballActive = true;
    t.place(white, {-2, 0});
    t.h.step(5);
    EXPECT_FALSE(shadowOf(white).activeInHierarchy());
}

TEST(SpinAimAids, TheMasksBesideTheTableShowTheFloorUnderThem) {
    for (int level : {1, 4, 11}) {
        SCOPED_TRACE(level);
        shot::Table t(level);
        GameObject* room = GameObject::Find("Room");
        ASSERT_NE(room, nullptr);
        const auto* floor = room->GetComponent<SpriteRenderer>();
        const Texture& picture = *floor->sprite;
        // Pixels per scene unit, taken from the floor's drawn width: 2000 pixels over 20 units
        // give 100.
        const float ppu = picture.width / floor->size.x;
        const float roomLeft = room->transform().position().x - floor->size.x / 2;
        for (const char* name : {"CueHideLeft", "CueHideRight"}) {
            const auto* mask = GameObject::Find(name)->GetComponent<SpriteRenderer>();
            ASSERT_NE(mask, nullptr) << name;
            ASSERT_TRUE(mask->sprite) << name;
            EXPECT_EQ(mask->color, Color::white()) << name;
            EXPECT_NEAR(mask->size.y, floor->size.y, 1e-3f);
            // Its pixels are those of the floor it covers.
            const float left = mask->transform().position().x - mask->size.x / 2;
            // The mask's left edge as a pixel column of the floor picture: 0.5 units in from the
            // room's left edge at 100 pixels per unit is column 50. Rounding absorbs float error
            // that truncation would turn into a column too few.
            const int column = int(std::lround((left - roomLeft) * ppu));
            const Texture& piece = *mask->sprite;
            EXPECT_NEAR(piece.width / ppu, mask->size.x, 1e-3f) << name;
            int unlike = 0;
            // A sparse grid of pixels keeps the comparison short. Only x is shifted, since the
            // mask is as tall as the floor. Mismatches are counted so that a failure reports how
            // many there were.
            for (int y = 0; y < piece.height; y += 37)
                for (int x = 0; x < piece.width; x += 23)
                    if (piece.at(x, y) != picture.at(x + column, y)) ++unlike;
            EXPECT_EQ(unlike, 0) << name;
        }
    }
}

TEST(SpinAimAids, TheCueShowsTheChosenSpinUprightWhicheverWayItPoints) {
    shot::Table t;
    spin::setSpin(t, {0.8f, -1.1f});
    for (float degrees : {0.f, 90.f, 215.f}) {
        t.aimAngle(degrees);
        GameObject* reminder = t.cue().cue->transform().find("CueSpinReminder");
        ASSERT_NE(reminder, nullptr);
        const Quat q = reminder->transform().rotation();
        // A quaternion and its negative are the same rotation, hence the absolute value. Upright
        // gives 1, while a picture turned by 90 degrees would give cos 45, about 0.707.
        EXPECT_NEAR(std::fabs(q.w), 1.f, 1e-4) << degrees;
        const Vec3 dot = reminder->transform().find("SpinDot")->transform().localPosition;
        EXPECT_NEAR(dot.x, 0.8f, 1e-3);
        EXPECT_NEAR(dot.y, -1.1f, 1e-3);
    }
}

namespace {

/// The spin picture on the cue and the stick's own picture.
struct CueStickView {
    GameObject& stick;
    GameObject& reminder;
    // Either an inactive object or a disabled renderer hides the picture, so both must be on to
    // count as shown.
    bool stickShown() const {
        return stick.activeInHierarchy() && stick.GetComponent<SpriteRenderer>()->enabled();
    }
    bool reminderShown() const {
        return reminder.activeInHierarchy() && reminder.GetComponent<SpriteRenderer>()->enabled();
    }
};

// The view holds references into the scene, so it reports later changes without being fetched
// again, but must not be used after the table is gone.
CueStickView stickView(const shot::Table& t) {
    GameObject& pivot = *t.cue().cue.get();
    return {*pivot.transform().find("CueStick"), *pivot.transform().find("CueSpinReminder")};
}

// The hide step is a plain function pointer, so its lambdas can't capture and get the table as an
// argument. The name becomes part of the test's name and must be unique, without spaces or
// punctuation.
struct HideCase {
    const char* name;
    void (*hide)(shot::Table&);
};

const HideCase kHideCases[] = {
    {"PausePanelOpen", [](shot::Table&) { GameControllerScript::gameController->OnPaueBtnClic(); }},
    {"CueBallTakenInHand", [](shot::Table& t) { t.cue().HideAllControllers(); }},
    {"BallsRolling", [](shot::Table& t) { t.shoot(20); }},
};

}  // namespace

TEST(SpinAimAids, TheSpinPictureRidesOnTheStickWhenItIsDrawnBack) {
    shot::Table t;
    const CueStickView view = stickView(t);
    const Vec3 stickBefore = view.stick.transform().position();
    const Vec3 before = view.reminder.transform().position();
    // Hold the power bar half way down: the stick draws back from the ball.
    ShotPowerScript& power = t.bar();
    const Vec3 knob = power.initialPos;
    // Full travel of the knob; with the knob at y 2 and the end at y -2 it is 4, so the half pull
    // below stops at y 0.
    const float range = knob.y - power.posEnd->transform().position().y;
    t.h.press(t.h.toScreen(knob));
    t.h.step();
    t.h.move(t.h.toScreen({knob.x, knob.y - range * 0.5f, knob.z}));
    t.h.step(2);
    const Vec3 drawnBack = view.stick.transform().position() - stickBefore;
    // The stick must really have moved, or the comparison below would pass with both pictures
    // standing still.
    ASSERT_GT(drawnBack.magnitude(), 0.2f);
    const Vec3 moved = view.reminder.transform().position() - before;
    EXPECT_NEAR(moved.x, drawnBack.x, 1e-4);
    EXPECT_NEAR(moved.y, drawnBack.y, 1e-4);
    EXPECT_TRUE(view.reminderShown());
}

class SpinPictureHides : public ::testing::TestWithParam<HideCase> {};

TEST_P(SpinPictureHides, WithTheStick) {
    shot::Table t;
    const CueStickView view = stickView(t);
    // Both must be visible first, otherwise finding the spin picture hidden afterwards would say
    // nothing about the hide step.
    ASSERT_TRUE(view.stickShown());
    EXPECT_TRUE(view.reminderShown());
    GetParam().hide(t);
    t.h.step(3);
    EXPECT_FALSE(view.reminderShown());
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinPictureHides, ::testing::ValuesIn(kHideCases),
                         [](const auto& info) { return std::string(info.param.name); });
