#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "autoplay/ShotDriver.h"
#include "controls/ShotPowerScript.h"
#include "frontend/InitMenuScript.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

namespace {

/// One level with its real lives, played by the autoplayer at `preset`.
struct AutoGame {
    shot::Table table;
    AutoPlayer* player = nullptr;

    AutoGame(int level, const std::string& preset, std::uint32_t seed)
        : table(level, InitMenuScript::levelLives[size_t(level)]) {
        AutoPlayer::registerScriptOrder();
        player = &GameObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
        player->skill = *Skill::preset(preset);
        player->seed = seed;
    }
    bool playToTheEnd(float maxSeconds = 1800) {
        return table.h.runUntil([&] { return player->result() != AutoPlayer::Result::Playing; },
                                maxSeconds);
    }
};

class ExpertOnLevelOne : public testing::TestWithParam<std::uint32_t> {};

// One seeded game per shard: under the sanitizer a game takes several seconds.
TEST_P(ExpertOnLevelOne, ClearsTheLevelWithinItsLives) {
    AutoGame game(1, "expert", GetParam());
    ASSERT_TRUE(game.playToTheEnd());
    EXPECT_EQ(game.player->result(), AutoPlayer::Result::Cleared)
        << "shots " << game.player->shots() << ", lives left " << GlobalGameHandler::RemaningLifes;
    EXPECT_GT(GlobalGameHandler::RemaningLifes, 0);
    EXPECT_GT(game.player->shots(), 0);
}

INSTANTIATE_TEST_SUITE_P(TenSeeds, ExpertOnLevelOne, testing::Range<std::uint32_t>(1, 11));

std::vector<Vec3> ballPositions() {
    std::vector<Vec3> out;
    for (const auto& ball : GameManager::Instance().balls)
        out.push_back(ball ? ball->transform().position() : Vec3{});
    return out;
}

// The autoplayer has only the pointer: with the power bar deaf to it, it aims and pulls in
// vain, and nothing on the table moves.
TEST(AutoPlayerInput, MovesNoBallWhenThePowerBarDoesNotAnswer) {
    AutoGame game(3, "casual", 7);
    game.table.bar().setEnabled(false);
    const std::vector<Vec3> before = ballPositions();
    const float aimBefore = ShotDriver::cueDegrees();
    game.table.h.runFor(10);
    EXPECT_EQ(game.player->shots(), 0);
    EXPECT_EQ(game.table.logCount("shot the cue"), 0);
    EXPECT_EQ(ballPositions(), before);
    EXPECT_NE(ShotDriver::cueDegrees(), aimBefore) << "the drags on the table still turn the cue";
    for (const auto& ball : GameManager::Instance().balls)
        EXPECT_EQ(game.table.body(*ball).velocity(), Vec3::zero()) << ball->name;
}

// Every shot it takes is a release of the power bar, and each one strikes once.
TEST(AutoPlayerInput, EveryShotIsAPowerBarRelease) {
    AutoGame game(2, "casual", 3);
    ASSERT_TRUE(game.table.h.runUntil([&] { return game.player->shots() >= 4; }, 120));
    ASSERT_TRUE(game.table.waitForRest());
    EXPECT_EQ(game.table.logCount("shot the cue"), game.player->shots());
}

// The aim drags turn the cue to the chosen direction within a hundredth of a degree, the
// spin selector gives the chosen follow or draw, and the pull the chosen strength.
TEST(AutoPlayerInput, PlaysTheChosenAimSpinAndStrength) {
    struct Case {
        float degrees;
        float spin;
        int strength;
    };
    shot::Table table(1);
    AutoPlayer::registerScriptOrder();
    for (const Case c : {Case{37.5f, 0, 12}, Case{-150.f, 0.7f, 40}, Case{179.f, -1, 3}}) {
        ShotDriver driver;
        ShotPlan plan;
        plan.aimDegrees = c.degrees;
        plan.spin = c.spin;
        plan.strength = c.strength;
        driver.play(plan);
        // The driver steps after each frame, as the autoplayer does after the cue controller.
        for (int frames = 0; driver.busy() && frames < 600; ++frames) {
            driver.step();
            table.h.step();
        }
        ASSERT_FALSE(driver.busy());
        ASSERT_TRUE(table.h.runUntil([&] { return table.cue().ballsInMovement; }, 1));
        const Vec3 struck = table.cue().shotDirection;
        const float degrees = std::atan2(struck.y, struck.x) * 180.f / 3.14159265f;
        EXPECT_NEAR(std::remainder(degrees - c.degrees, 360.f), 0.f, 0.02f) << c.degrees;
        EXPECT_EQ(table.cue().steps, c.strength);
        EXPECT_NEAR(table.cue().trickShotAdd.z, ShotDriver::spinOffset(c.spin).z, 1e-4f);
        ASSERT_TRUE(table.waitForControls());
        table.h.runFor(1);
    }
}

// Ball in hand on the narrow table with three balls left at the far end: the easiest pot is
// from the far cushion, and the autoplayer puts the cue ball down short of its rubber, where
// it stays, instead of on the limits' very edge, where the game walks it back and the shot
// chosen for the far spot is played from the near one.
TEST(AutoPlayerHand, PutsTheCueBallDownWhereItStaysAndHitsABall) {
    AutoGame game(4, "casual", 1);
    shot::Table& t = game.table;
    const std::vector<Vec2> left = {{-0.21f, 1.17f}, {0.32f, 0.93f}, {0.20f, 1.46f}};
    std::vector<GameObject*> keep;
    for (size_t i = 0; i < left.size(); ++i) {
        t.place(t.ball(int(i) + 1), left[i]);
        keep.push_back(&t.ball(int(i) + 1));
    }
    t.parkAllBut(keep);
    GameManager& gm = GameManager::Instance();
    gm.ballsStriked = true;  // the break was judged: the cue ball in hand may be moved
    ASSERT_TRUE(gm.hasCueInHand);

    bool onACushion = false, touched = false;
    ASSERT_TRUE(t.h.runUntil(
        [&] {
            onACushion = onACushion || GlobalGameHandler::isBumper;
            touched = touched || gm.firstBallTouched;
            return game.player->shots() >= 1 && !t.cue().ballsInMovement;
        },
        60));
    EXPECT_FALSE(onACushion) << "the cue ball in hand was put on a cushion";
    EXPECT_TRUE(touched) << "the shot's cue ball touched no ball";
}

struct GameRun {
    int status;
    std::string out, err;
};

GameRun runGame(const std::string& args) {
    const std::string errFile = testing::TempDir() + "autoplay-err.txt";
    const std::string command =
        "timeout 300 " + std::string(CUSHION_BINARY_PATH) + " " + args + " 2>" + errFile;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    const int raw = pclose(pipe);
    std::string err;
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        while (size_t n = std::fread(buf.data(), 1, buf.size(), f)) err.append(buf.data(), n);
        std::fclose(f);
    }
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out, err};
}

TEST(AutoplayCommandLine, PlaysOneGameAndPrintsOneLine) {
    const GameRun r = runGame("--headless --level 19 --autoplay beginner --seed 5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("autoplay level 19 beginner (cleared|failed) shots [0-9]+ "
                          "lives-left [0-9]+\n")))
        << r.out;
}

TEST(AutoplayCommandLine, RefusesAnUnknownSkillAMissingLevelOrAStore) {
    const GameRun unknown = runGame("--headless --level 1 --autoplay wizard --seed 1");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("--autoplay: no skill named wizard"), std::string::npos)
        << unknown.err;
    const GameRun noLevel = runGame("--headless --autoplay casual");
    EXPECT_EQ(noLevel.status, 2);
    EXPECT_NE(noLevel.err.find("--level"), std::string::npos) << noLevel.err;
    // Its copies of the game must never write a saved store.
    const GameRun withStore =
        runGame("--headless --level 1 --autoplay casual --prefs " + testing::TempDir() + "p.json");
    EXPECT_EQ(withStore.status, 2);
    EXPECT_NE(withStore.err.find("--prefs"), std::string::npos) << withStore.err;
}

}  // namespace
