// Seeded breaks and autoplayer games end exactly as the recorded ones did: every ball's
// final position to the bit, the game time they took and the shot counts. Two devices in
// an online match replay each other's shots, and the difficulty curve was tuned on these
// games, so a change that only speeds the physics up must not move a ball by one ulp.
//
// To record the outcomes again (only for a deliberate change of the physics), run
//   CUSHION_RECORD_OUTCOMES=1 ./cushion_tests --gtest_filter='ReplayOutcomes*'
// and paste the printed lines into replay_outcomes_fixture.h.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "engine/core/Random.h"
#include "frontend/InitMenuScript.h"
#include "game/replay_outcomes_fixture.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

namespace {

using replay_outcomes::Outcome;

constexpr std::uint32_t kSeed = 3;

/// The outcome of a case as it ended on the table.
Outcome outcomeNow(const std::string& name, const shot::Table& table, int shots) {
    Outcome o{name, table.h.time(), shots, GlobalGameHandler::RemaningLifes, {}};
    for (const auto& ball : GameManager::Instance().balls) {
        const Vec3 p = ball ? ball->transform().position() : Vec3{};
        o.positions.push_back({p.x, p.y, p.z});
    }
    return o;
}

void print(const Outcome& o) {
    std::printf("    {\"%s\", %a, %d, %d, {", o.name.c_str(), double(o.time), o.shots, o.lives);
    for (const auto& p : o.positions) std::printf("{%af, %af, %af}, ", p[0], p[1], p[2]);
    std::printf("}},\n");
}

/// Compares with the recorded outcome of the same name, or prints it in record mode.
void expectAsRecorded(const Outcome& now) {
    if (std::getenv("CUSHION_RECORD_OUTCOMES")) {
        print(now);
        return;
    }
    const Outcome* recorded = nullptr;
    for (const Outcome& o : replay_outcomes::kRecorded)
        if (o.name == now.name) recorded = &o;
    ASSERT_NE(recorded, nullptr) << "no recorded outcome for " << now.name;
    EXPECT_EQ(now.time, recorded->time) << now.name;
    EXPECT_EQ(now.shots, recorded->shots) << now.name;
    EXPECT_EQ(now.lives, recorded->lives) << now.name;
    ASSERT_EQ(now.positions.size(), recorded->positions.size()) << now.name;
    for (size_t i = 0; i < now.positions.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(now.positions[i][k], recorded->positions[i][k])
                << now.name << ": ball " << i << " axis " << k;
}

struct Break {
    const char* name;
    int level;
    float aimDegrees;  ///< added to the aim the level starts with
    int strength;
};

void PrintTo(const Break& b, std::ostream* os) { *os << b.name; }

class ReplayOutcomesBreak : public testing::TestWithParam<Break> {};

TEST_P(ReplayOutcomesBreak, EndsWhereItEndedBefore) {
    const Break& b = GetParam();
    Random::seed(kSeed);  // how the racked balls lie
    shot::Table table(b.level);
    if (b.aimDegrees != 0) {
        const Quat aim = table.cue().cue->transform().rotation();
        table.aimAngle(aim.eulerAngles().z + b.aimDegrees);
    }
    table.shoot(b.strength);
    ASSERT_TRUE(table.waitForRest(60)) << b.name;
    expectAsRecorded(outcomeNow(b.name, table, 1));
}

INSTANTIATE_TEST_SUITE_P(SeededBreaks, ReplayOutcomesBreak,
                         testing::Values(Break{"level1_full", 1, 0, 50},
                                         Break{"level1_soft_wide", 1, 2.5f, 18},
                                         Break{"level4_full", 4, 0, 50},
                                         Break{"level12_full", 12, 0, 50},
                                         Break{"level12_off_centre", 12, -4, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Game {
    const char* name;
    int level;
    const char* preset;
    std::uint32_t seed;
    int shots;  ///< played to rest after this many
};

void PrintTo(const Game& g, std::ostream* os) { *os << g.name; }

class ReplayOutcomesGame : public testing::TestWithParam<Game> {};

TEST_P(ReplayOutcomesGame, EndsWhereItEndedBefore) {
    const Game& g = GetParam();
    Random::seed(kSeed);
    shot::Table table(g.level, InitMenuScript::levelLives[size_t(g.level)]);
    AutoPlayer::registerScriptOrder();
    AutoPlayer& player = GameObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
    player.skill = *Skill::preset(g.preset);
    player.seed = g.seed;
    ASSERT_TRUE(table.h.runUntil(
        [&] { return player.shots() >= g.shots || player.result() != AutoPlayer::Result::Playing; },
        600))
        << g.name;
    if (player.result() == AutoPlayer::Result::Playing) {
        ASSERT_TRUE(table.waitForRest(60)) << g.name;
    }
    expectAsRecorded(outcomeNow(g.name, table, player.shots()));
}

INSTANTIATE_TEST_SUITE_P(SeededGames, ReplayOutcomesGame,
                         testing::Values(Game{"level1_expert_1", 1, "expert", 1, 4},
                                         Game{"level3_casual_7", 3, "casual", 7, 4},
                                         Game{"level12_expert_2", 12, "expert", 2, 3},
                                         Game{"level2_casual_3_whole", 2, "casual", 3, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
