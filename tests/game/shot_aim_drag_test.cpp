#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/shot_support.h"
#include "game/spin_support.h"
#include "match/CueController.h"

using namespace engine;

namespace {

/// Signed turn of the cue about the table normal, in degrees from -180 to 180.
float turned(float from, float to) {
    float d = to - from;
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    return d;
}

float cueAngle(shot::Table& t) { return t.cue().cue->transform().eulerAngles().z; }

/// A finger drag: pressed at `from`, moved evenly to `to` over `frames` frames of `frame`
/// seconds and lifted in the frame of its last movement. Returns how far the cue turned, in
/// degrees.
float dragTurn(shot::Table& t, Vec2 from, Vec2 to, int frames,
               float frame = testing_support::Harness::kFrame) {
    const float before = cueAngle(t);
    t.h.press(from);
    t.h.rt().frame(frame);
    for (int i = 1; i <= frames; ++i) {
        const float f = float(i) / float(frames);
        const Vec2 at{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        t.h.move(at);
        if (i == frames) t.h.release(at);
        t.h.rt().frame(frame);
    }
    t.h.step(2);
    return turned(before, cueAngle(t));
}

float median(std::vector<float> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// A drag speed: how many 1/60 s frames a drag takes, and the turn a 160-pixel drag at it
/// must give (0 to 180 where only consistency is asked).
struct Speed {
    const char* name;
    int frames;
    float minTurnOf160, maxTurnOf160;
};

void PrintTo(const Speed& speed, std::ostream* out) { *out << speed.name; }

class ShotAimDrag : public testing::TestWithParam<Speed> {};

}  // namespace

// The same drag turns the cue alike wherever it starts on the table and whichever way it
// runs, every time, and slow drags aim finely while quick ones swing the cue round.
TEST_P(ShotAimDrag, TurnsTheCueByItsLengthAndSpeedWhereverAndWhicheverWay) {
    const Speed speed = GetParam();
    shot::Table t(1);
    const Vec2 ball = t.h.toScreen(t.cueBall().transform().position());
    // Drag centres in the four quarters around the cue ball, far enough from it that a
    // drag never crosses its row or column, and inside the cloth.
    const Vec2 centres[] = {{ball.x + 250, ball.y + 110},
                            {ball.x + 250, ball.y - 110},
                            {ball.x - 130, ball.y + 110},
                            {ball.x - 130, ball.y - 110}};
    const float d = std::sqrt(0.5f);
    const Vec2 directions[] = {{1, 0}, {-1, 0},  {0, 1},  {0, -1},
                               {d, d}, {-d, -d}, {-d, d}, {d, -d}};
    for (const float length : {10.f, 40.f, 160.f}) {
        std::vector<float> turns;
        for (const Vec2 c : centres)
            for (const Vec2 dir : directions) {
                const Vec2 half{dir.x * length / 2, dir.y * length / 2};
                const Vec2 from{c.x - half.x, c.y - half.y}, to{c.x + half.x, c.y + half.y};
                const int runs = &c == &centres[0] ? 3 : 1;  // one drag repeated
                for (int run = 0; run < runs; ++run)
                    turns.push_back(std::fabs(dragTurn(t, from, to, speed.frames)));
            }
        const float typical = median(turns);
        SCOPED_TRACE(std::to_string(int(length)) + " px over " + speed.name + ": typical turn " +
                     std::to_string(typical));
        EXPECT_GT(*std::min_element(turns.begin(), turns.end()), 0.01f) << "a drag did nothing";
        for (const float turn : turns) EXPECT_NEAR(turn, typical, typical * 0.1f);
        if (length == 160.f) {
            EXPECT_GE(typical, speed.minTurnOf160);
            EXPECT_LE(typical, speed.maxTurnOf160);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, ShotAimDrag,
                         testing::Values(Speed{"1 frame", 1, 45, 120}, Speed{"0.1 s", 6, 45, 120},
                                         Speed{"0.5 s", 30, 0, 180}, Speed{"1 s", 60, 5, 20},
                                         Speed{"2 s", 120, 5, 20}),
                         [](const auto& info) {
                             return "Frames" + std::to_string(info.param.frames);
                         });

// A drag turns the cue alike whatever the frame rate of the device.
TEST(ShotAimDrag, TheSameDragTurnsTheCueAlikeAtThirtySixtyAndAHundredAndTwentyFrames) {
    shot::Table t(1);
    const Vec2 ball = t.h.toScreen(t.cueBall().transform().position());
    const Vec2 from{ball.x + 170, ball.y + 110}, to{ball.x + 330, ball.y + 110};
    for (const float seconds : {0.2f, 1.f}) {
        const float at60 = std::fabs(dragTurn(t, from, to, int(seconds * 60)));
        for (const int rate : {30, 120}) {
            SCOPED_TRACE(std::to_string(seconds) + " s at " + std::to_string(rate) + " frames/s");
            const float turn = std::fabs(dragTurn(t, from, to, int(seconds * rate), 1.f / rate));
            EXPECT_NEAR(turn, at60, at60 * 0.1f);
        }
    }
}

// Dragging along the fine-aim strip turns the cue by its travel alone: about 1 degree per
// 100 pixels, however quickly, and it stops when the finger lifts.
TEST(ShotAimDrag, TheFineAimStripTurnsTheCueByItsTravelAlone) {
    shot::Table t(1);
    const Vec2 strip = t.h.toScreen(GameObject::Find("Wheel")->transform().position());
    struct Case {
        float fromY, toY;
        int frames;
    };
    float first = 0;
    for (const Case c :
         {Case{-50, 50, 6}, Case{50, -50, 6}, Case{-50, 50, 60}, Case{50, -50, 120}}) {
        SCOPED_TRACE(std::to_string(int(c.toY - c.fromY)) + " px over " + std::to_string(c.frames) +
                     " frames");
        const float turn =
            dragTurn(t, {strip.x, strip.y + c.fromY}, {strip.x, strip.y + c.toY}, c.frames);
        EXPECT_NEAR(std::fabs(turn), 1.f, 0.15f);
        if (first == 0) first = std::fabs(turn);
        EXPECT_NEAR(std::fabs(turn), first, first * 0.1f);
        const float after = cueAngle(t);
        t.h.step(10);
        EXPECT_FLOAT_EQ(cueAngle(t), after);
    }
}

// The spin selector closes as the finger lifts off it, before the cue's step of that
// frame: the last movement of a spin drag still belongs to the selector.
TEST(ShotAimDrag, LiftingTheFingerOffTheSpinSelectorMidMoveLeavesTheCue) {
    shot::Table t(1);
    spin::open(t);
    ASSERT_TRUE(t.cue().spinShowed);
    const Vec2 centre = t.h.toScreen(spin::selector(t).centre());
    const float before = cueAngle(t);
    dragTurn(t, centre, {centre.x + 60, centre.y + 30}, 6);
    EXPECT_FALSE(t.cue().spinShowed);
    EXPECT_FLOAT_EQ(cueAngle(t), before);
}

// Pointer events may come in bursts, several in one frame and then none for a few: a drag
// so delivered turns the cue as far as the same drag with a movement every frame.
TEST(ShotAimDrag, ABurstyPointerTurnsTheCueAsFarAsASmoothOne) {
    shot::Table t(1);
    const Vec2 from = t.h.toScreen({3.f, -2.5f, 0});
    struct Case {
        int frames;  ///< the drag's length in 1/60 s frames
    };
    for (const Case c : {Case{12}, Case{30}, Case{60}, Case{120}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        const Vec2 to{from.x + 160, from.y};
        const float smooth = std::fabs(dragTurn(t, from, to, c.frames));
        // The same drag, its movement delivered every third frame only.
        const float before = cueAngle(t);
        t.h.press(from);
        t.h.step();
        for (int i = 1; i <= c.frames; ++i) {
            const float f = float(i) / float(c.frames);
            const Vec2 at{from.x + (to.x - from.x) * f, from.y};
            if (i % 3 == 0 || i == c.frames) t.h.move(at);
            if (i == c.frames) t.h.release(at);
            t.h.step();
        }
        t.h.step(2);
        const float bursty = std::fabs(turned(before, cueAngle(t)));
        EXPECT_NEAR(bursty, smooth, smooth * 0.1f);
    }
}
