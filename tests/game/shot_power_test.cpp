/*
 * Drives the on-screen power bar with a simulated pointer and checks both the strength the cue
 * takes from a pull and the push the cue ball gets from it. The tests press and drag through
 * holdKnob, which leaves the pointer down, so that the bar can be examined mid-pull; those about
 * firing then release at the point it returned and step a frame. A release only arms the shot, and
 * the impulse follows on a physics tick, so frames and ticks are checked apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "controls/ShotPowerScript.h"
#include "engine/app/Runtime.h"
#include "engine/physics/ClothContact.h"
#include "engine/render/Renderers.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"

using namespace engine;

namespace {

constexpr float kImpulsePerStep = 0.031f;  // with the cue's power bonus at 0

Color indicatorColour(shot::Table& t) {
    return t.bar().shotColorIndicator->GetComponent<SpriteRenderer>()->color;
}

/// Presses on the knob and drags the pointer `pixels` down (negative: up), without letting go.
Vec2 holdKnob(shot::Table& t, float pixels) {
    // The press goes to the bar's resting place, not to where the knob is now, so the bar must be
    // back at rest before the call. Screen y grows upwards, hence the minus for a downward drag.
    // Press and move each get a frame of their own.
    const Vec2 knob = t.h.toScreen(t.bar().initialPos);
    t.h.press(knob);
    t.h.step();
    const Vec2 to{knob.x, knob.y - pixels};
    t.h.move(to);
    t.h.step();
    return to;
}

}  // namespace

TEST(ShotPower, AFullPullStrikesFiftyOnceOnTheNextPhysicsTick) {
    shot::Table t(1);
    t.parkAllBut({});
    t.aimAngle(0);
    CueController& cue = t.cue();
    Rigidbody& ball = t.body(t.cueBall());

    // 2000 pixels is meant to overshoot the range, so the strength stops at its top value of 50.
    const Vec2 at = holdKnob(t, 2000);
    t.h.release(at);
    t.h.step();
    EXPECT_EQ(cue.steps, 50);
    EXPECT_TRUE(cue.shouldShot);
    EXPECT_TRUE(ball.velocity().approxZero()) << "the strike waits for the physics tick";

    // A frame need not run a physics tick, so step until the fixed clock moves. The sums below
    // hold for one tick only, which the assertion after the loop makes sure of.
    const double ticksBefore = t.h.rt().clock().fixedTime;
    while (t.h.rt().clock().fixedTime == ticksBefore) t.h.step();
    ASSERT_NEAR(t.h.rt().clock().fixedTime - ticksBefore, 0.02, 1e-6) << "exactly one tick ran";
    // The impulse went in before the tick's step; the cloth, whose grip on the ball comes
    // after the cue's in the tick, and the drag then took their shares of the centre-ball
    // hit, which slides.
    const float impulse = 50 * kImpulsePerStep;
    // Drag shrinks the speed by this factor over one 0.02 s tick.
    const float decay = std::exp(-ball.drag * 0.02f);
    const auto& cloth = ClothContact::cloth();
    // Speed, not impulse, that sliding friction takes in one tick; it is multiplied by the mass
    // where it is set against the impulse.
    const float slide = cloth.slidingFriction * cloth.gravity * 0.02f;
    const Vec3 v = ball.velocity();
    // The order matters: friction is subtracted first and drag scales what is left.
    EXPECT_NEAR(v.x * ball.mass(), (impulse - slide * ball.mass()) * decay, 1e-3);
    EXPECT_NEAR(v.y, 0, 1e-4);
    EXPECT_FALSE(cue.shouldShot);
    EXPECT_TRUE(cue.dataSent);
    EXPECT_TRUE(GameManager::Instance().stopTimer);
    // Loudness follows the impulse: 50 * 0.031 = 1.55, and 1.55 / 1.8 gives a volume of about
    // 0.86.
    EXPECT_NEAR(cue.audioSources.back()->volume, impulse / 1.8f, 1e-5);

    // No second impulse: the next tick only takes the cloth's and the drag's shares off.
    const double tick = t.h.rt().clock().fixedTime;
    while (t.h.rt().clock().fixedTime == tick) t.h.step();
    // v already carries the first tick's losses, so one more round of them must explain the new
    // speed. A repeated strike would add a whole impulse on top.
    EXPECT_NEAR(ball.velocity().x, (v.x - slide) * decay, 1e-3);
}

TEST(ShotPower, StrengthIsThePulledShareOfTheRangeInFiftieths) {
    shot::Table t(1);
    t.parkAllBut({});
    // World units between the knob's rest and the end of its travel; ppu turns them into the
    // pixels holdKnob expects.
    const float range = t.bar().initialPos.y - t.bar().posEnd->transform().position().y;
    const float ppu = Camera::main()->pixelsPerUnit();
    struct Case {
        float share;
        int strength;
    };
    // The first three shares fall midway between two fiftieths, so a small pointer error cannot
    // change the result, and they show that the strength is rounded down: 0.51 * 50 = 25.5 gives
    // 25. The last one goes past the end and is held at 50.
    for (const Case c : {Case{0.11f, 5}, Case{0.51f, 25}, Case{0.99f, 49}, Case{1.5f, 50}}) {
        const Vec2 at = holdKnob(t, c.share * range * ppu);
        EXPECT_NEAR(t.bar().initialPos.y - t.bar().cue->transform().position().y,
                    std::min(c.share, 1.f) * range, 0.02f);
        t.h.release(at);
        t.h.step();
        EXPECT_EQ(t.cue().steps, c.strength) << "pulled " << c.share << " of the range";
        ASSERT_TRUE(t.waitForControls());
        // The next round presses at the resting place again, so the bar gets time to return after
        // the controls do.
        t.h.runFor(0.6f);
    }
}

TEST(ShotPower, APullUnderAFiftiethFiresNothingAndPutsTheBarBack) {
    shot::Table t(1);
    const Vec3 white = t.cueBall().transform().position();
    const float range = t.bar().initialPos.y - t.bar().posEnd->transform().position().y;
    // 0.015 * 50 = 0.75, which rounds down to strength 0.
    const Vec2 at = holdKnob(t, 0.015f * range * Camera::main()->pixelsPerUnit());
    t.h.release(at);
    t.h.step();
    EXPECT_EQ(t.cue().steps, 0);
    EXPECT_FALSE(t.cue().shouldShot);
    t.h.runFor(1.f);
    EXPECT_EQ(t.logCount("shot the cue"), 0);
    EXPECT_EQ(t.cueBall().transform().position(), white);
    EXPECT_EQ(t.bar().cue->transform().position(), t.bar().initialPos);
    EXPECT_EQ(indicatorColour(t), t.bar().initColor);
    EXPECT_FALSE(t.cue().dataSent);
}

TEST(ShotPower, AReleaseWhileTheClocksAreHeldFiresNothing) {
    shot::Table t(1);
    const Vec3 white = t.cueBall().transform().position();
    // The same flag a strike raises, set here by hand with no shot under way.
    GameManager::Instance().stopTimer = true;
    const Vec2 at = holdKnob(t, 2000);
    // The knob still follows the pointer while the clocks are held; it is the release that is
    // refused.
    EXPECT_LT(t.bar().cue->transform().position().y, t.bar().initialPos.y - 1.f);
    t.h.release(at);
    t.h.step();
    EXPECT_FALSE(t.cue().shouldShot);
    EXPECT_EQ(t.bar().cue->transform().position(), t.bar().initialPos) << "the bar was reset";
    EXPECT_EQ(t.logCount("reset cue"), 1);
    t.h.runFor(1.f);
    EXPECT_EQ(t.logCount("shot the cue"), 0);
    EXPECT_EQ(t.cueBall().transform().position(), white);
}

TEST(ShotPower, TheKnobFollowsOnlyDownwardAndTheIndicatorBrightensWithThePull) {
    shot::Table t(1);
    holdKnob(t, -80);  // above the press point
    EXPECT_EQ(t.bar().cue->transform().position(), t.bar().initialPos);
    // With no pull the indicator keeps its base level of 80 out of 255.
    EXPECT_NEAR(indicatorColour(t).r, 80.f / 255.f, 1e-5);

    const float ppu = Camera::main()->pixelsPerUnit();
    const Vec2 knob = t.h.toScreen(t.bar().initialPos);
    t.h.move({knob.x, knob.y - 2.f * ppu});
    t.h.step();
    const float pull = t.bar().initialPos.y - t.bar().cue->transform().position().y;
    EXPECT_NEAR(pull, 2.f, 0.02f);
    // Each unit of pull adds 45 to the base of 80, so a pull of 2 gives 170 / 255, about 0.67.
    EXPECT_NEAR(indicatorColour(t).g, (pull * 45 + 80) / 255.f, 1e-4);
    // The drawn cue backs off half as far as the knob came down.
    EXPECT_NEAR(distance(t.bar().cueMain->transform().position(), t.bar().initMainCuePos),
                pull * 0.5f, 1e-3);
}
