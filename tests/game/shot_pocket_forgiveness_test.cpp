#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/render/Renderers.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/LockZPosition.h"

using namespace engine;

// Pots aimed the way a player aims them: the object ball's path line on the middle of a
// pocket's opening, from near and far, straight and cut, soft and firm. Nearly every one
// must drop; a ball that meets a jaw may rattle out, as on a real table.

namespace {

/// Whether the ball met a cushion or a jaw: a ball that never did and stopped short of the
/// pocket was simply hit too softly to reach it.
class CushionWatch : public Behaviour {
public:
    bool touched = false;
    void OnCollisionEnter(const Collision& c) override {
        if (c.gameObject && c.gameObject->tag == "bumper") touched = true;
    }
};

struct Tally {
    int dropped = 0, rattled = 0, short_ = 0, skipped = 0;
};

struct PocketCase {
    int level;
    int pocket;  ///< 0 to 5, as "Pot1" to "Pot6"
};

class ShotPocketForgiveness : public ::testing::TestWithParam<PocketCase> {};

bool inside(const TableLayout& l, Vec2 p, float margin) {
    return p.x >= l.xMin + margin && p.x <= l.xMax - margin && p.y >= l.yMin + margin &&
           p.y <= l.yMax - margin;
}

}  // namespace

TEST_P(ShotPocketForgiveness, PotsAimedAtTheOpeningDrop) {
    const PocketCase pc = GetParam();
    auto table = std::make_unique<shot::Table>(pc.level);
    const shot::Table::Opening opening = table->opening(pc.pocket);
    SCOPED_TRACE("level " + std::to_string(pc.level) + ", pocket " + std::to_string(pc.pocket + 1));

    // Corner pockets: from 10 degrees off either rail to the diagonal; middle pockets: up to
    // 45 degrees either side of square.
    const std::vector<float> approaches = opening.corner
                                              ? std::vector<float>{-35, -25, -15, 0, 15, 25, 35}
                                              : std::vector<float>{-45, -30, -15, 0, 15, 30, 45};
    const float distances[] = {1, 3, 5, 8};
    const float cuts[] = {0, 20, -20, 40, -40, 60, -60};
    const int strengths[] = {25, 40};
    Tally tally;
    size_t nextBall = 0;
    for (float approach : approaches)
        for (float d : distances)
            for (float cut : cuts)
                for (int strength : strengths) {
                    const Vec2 dir = shot::rotated(opening.inward, approach);
                    const Vec2 object = opening.middle - dir * d;
                    const Vec2 ghost = object - dir * (2 * kBallRadius);
                    const Vec2 run = shot::rotated(dir, cut);
                    const TableLayout& l = table->layout();
                    // The cue ball a little way back, nearer on narrow tables, and clear of
                    // the cushions' volumes, which would tell a ball in hand it lies on them.
                    constexpr float clear = 0.05f;
                    Vec2 cue = ghost - run * 1.5f;
                    if (!inside(l, cue, clear)) cue = ghost - run * 0.8f;
                    if (!inside(l, object, 0.02f) || !inside(l, cue, clear)) {
                        ++tally.skipped;
                        continue;
                    }
                    if (nextBall == table->objectBalls().size()) {
                        table.reset();  // one game at a time
                        table = std::make_unique<shot::Table>(pc.level);
                        nextBall = 0;
                    }
                    shot::Table& t = *table;
                    GameObject& ball = *t.objectBalls()[nextBall++];
                    t.parkAllBut({&ball});
                    auto& watch = ball.AddComponent<CushionWatch>();
                    t.place(ball, object);
                    ball.GetComponent<LockZPosition>()->ballActive = true;
                    t.place(t.cueBall(), cue);
                    t.aimAt(ghost);
                    // A line that stops short shows the ball meeting a cushion on its way:
                    // not a shot at the opening.
                    const auto& path = t.cue().lineRenderer3->positions;
                    const Vec2 line{path[1].x - path[0].x, path[1].y - path[0].y};
                    const float drawn = std::hypot(line.x, line.y);
                    if (drawn < std::min(d, 3 * 2 * kBallRadius) - 0.01f) {
                        ++tally.skipped;
                        continue;
                    }
                    ASSERT_NEAR((line.x * dir.x + line.y * dir.y) / drawn, 1.f, 1e-4f)
                        << "the path line points at the opening: approach " << approach << ", " << d
                        << " away, cut " << cut;
                    t.shoot(strength);
                    const bool rested = t.waitForRest(30.f);
                    ASSERT_TRUE(rested);
                    const bool potted = !ball.GetComponent<LockZPosition>()->ballActive;
                    if (potted)
                        ++tally.dropped;
                    else if (watch.touched)
                        ++tally.rattled;
                    else
                        ++tally.short_;
                    if (!potted && watch.touched)
                        std::printf("rattled: approach %g, %g away, cut %g, strength %d\n",
                                    approach, d, cut, strength);
                    watch.touched = false;
                    ASSERT_TRUE(t.waitForControls(5.f));
                }
    const int reached = tally.dropped + tally.rattled;
    std::printf("level %d pocket %d: %d dropped, %d rattled, %d short, %d not placeable\n",
                pc.level, pc.pocket + 1, tally.dropped, tally.rattled, tally.short_, tally.skipped);
    ASSERT_GT(reached, 20);
    EXPECT_GE(tally.dropped, 0.95 * reached);
}

namespace {

std::vector<PocketCase> everyPocketOf(std::initializer_list<int> levels) {
    std::vector<PocketCase> cases;
    for (int level : levels)
        for (int pocket = 0; pocket < 6; ++pocket) cases.push_back({level, pocket});
    return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Levels, ShotPocketForgiveness,
                         ::testing::ValuesIn(everyPocketOf({1, 4, 12, 19})), [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "Pot" +
                                    std::to_string(info.param.pocket + 1);
                         });
