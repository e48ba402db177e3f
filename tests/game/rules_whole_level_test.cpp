#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/prefs/PrefsStore.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "game/rules_match.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "screen/GameControllerScript.h"

using namespace engine;
using rules::Match;

namespace {

Vec2 flat(const Vec3& v) { return {v.x, v.y}; }
float len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec2 unit(Vec2 v) { return v * (1.f / len(v)); }
float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

/// Distance from `p` to the segment a-b.
float toSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(dot2(p - a, ab) / dot2(ab, ab), 0.f, 1.f);
    return len(p - (a + ab * t));
}

/// A plain player: for every ball and pocket it takes the ghost-ball aim (the cue ball's
/// centre at contact, one diameter behind the ball on the line to the pocket), keeps the
/// ones whose paths are clear and whose cut is not too thin, and plays the easiest. Middle
/// pockets only take balls coming in square to the rail. With nothing on, it breaks up the
/// balls by hitting the nearest one hard.
struct TestPlayer {
    const Match& m;

    struct Plan {
        Vec2 aim;
        int strength;
    };

    Plan next() const {
        const Vec2 cue = flat(m.cueBall().transform().position());
        const float d = 2 * m.ballRadius();
        const auto balls = m.ballsInPlay();
        Vec2 centre;
        for (const Vec3& p : m.pockets()) centre = centre + flat(p) * (1.f / 6.f);
        std::optional<Plan> best;
        float bestCost = std::numeric_limits<float>::max();
        for (GameObject* ball : balls) {
            const Vec2 b = flat(ball->transform().position());
            for (const Vec3& pocket3 : m.pockets()) {
                const Vec2 p = flat(pocket3);
                const Vec2 toPocket = unit(p - b);
                const Vec2 ghost = b - toPocket * d;
                const Vec2 shot = unit(ghost - cue);
                const float cut = dot2(shot, toPocket);
                if (cut < 0.45f) continue;
                if (isMiddle(p, centre) && std::fabs(toPocket.y) < 0.85f) continue;
                bool clear = true;
                for (GameObject* other : balls) {
                    if (other == ball) continue;
                    const Vec2 o = flat(other->transform().position());
                    if (toSegment(o, cue, ghost) < d || toSegment(o, b, p) < d) clear = false;
                }
                if (!clear) continue;
                const float run = len(ghost - cue) + len(p - b);
                const float cost = run / cut;
                if (cost < bestCost) {
                    bestCost = cost;
                    best = Plan{ghost, std::clamp(int(6 + 3.5f * run / cut), 8, 40)};
                }
            }
        }
        if (best) return *best;
        GameObject* nearest = nullptr;
        float near = std::numeric_limits<float>::max();
        for (GameObject* ball : balls) {
            const float dist = len(flat(ball->transform().position()) - cue);
            if (dist < near) near = dist, nearest = ball;
        }
        return {flat(nearest->transform().position()), 45};
    }

    /// A pocket near the middle of a long side (the top and bottom rails here).
    static bool isMiddle(Vec2 pocket, Vec2 centre) { return std::fabs(pocket.x - centre.x) < 1.f; }
};

TEST(RulesWholeLevel, APlayerClearsTheRackAndTheLevelIsSavedOnce) {
    // Level 1's wide table, with lives enough for a patient player.
    Match m({.level = 1, .lives = 300, .savedLevels = 1, .savedCoins = 40});
    const TestPlayer player{m};
    GameObject& panel = *m.screen().levelComptext;
    int shots = 0;
    while (!panel.activeSelf() && shots < 200) {
        if (!m.ballsInPlay().empty()) {
            const TestPlayer::Plan plan = player.next();
            ASSERT_TRUE(m.playShot(plan.aim, plan.strength)) << "shot " << shots;
            ++shots;
        } else {
            m.run(0.5f);
        }
        EXPECT_FALSE(GlobalGameHandler::levelfail);
    }
    ASSERT_TRUE(panel.activeSelf()) << "after " << shots << " shots";
    EXPECT_TRUE(m.ballsInPlay().empty());
    EXPECT_EQ(PlayerPrefs::GetInt("Levels"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 140);
    EXPECT_EQ(PlayerPrefs::GetInt("victory"), 1);
    EXPECT_EQ(m.logCount("level succesflag"), 1);
    // The panel stays up and the level is counted only once.
    m.run(10.f);
    EXPECT_EQ(PlayerPrefs::GetInt("Levels"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 140);
    RecordProperty("shots", shots);

    // CUSHION_SCREENSHOTS=<folder> keeps a picture of the finished level.
    if (const char* folder = std::getenv("CUSHION_SCREENSHOTS")) {
        sdl::SdlFrontend frontend;
        m.h.rt().setRenderer(frontend.makeOffscreenRenderer(m.h.rt()));
        m.h.step();
        EXPECT_TRUE(frontend.writeScreenshot(*m.h.rt().renderer(),
                                             std::string(folder) + "/level_complete.png"));
    }
}

}  // namespace
