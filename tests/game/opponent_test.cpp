/*
 * Plays the computer opponent and the hint on the real match table, partly through pointer input
 * and partly by setting the turn and the aim directly. Match sets up a level and can seat the
 * computer as Player 2; HintGame sets up a table with the hint and its button. Both choices and
 * coins go through PlayerPrefs, so the prefs a test needs are set before the code that reads them
 * runs. Results are read from the live scene objects, the prefs and the log.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "autoplay/ComputerOpponent.h"
#include "autoplay/HintShot.h"
#include "autoplay/ShotDriver.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "frontend/InitMenuScript.h"
#include "game/frontend_support.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

// The computer opponent for Player 2 and the hint, played through the real match screen.

using namespace engine;
using namespace frontend_support;

namespace {

/// The match screen's catcher of the player's presses, shown or not.
GameObject* shield() {
    // Gives null when the HUD or the shield isn't there, so callers assert before they use it.
    GameObject* hud = GameObject::Find("MatchHud");
    return hud ? hud->transform().find("ComputerTurnShield") : nullptr;
}

/// A level with its real lives; with `computer`, Player 2 is the computer at `preset`.
struct Match {
    shot::Table table;
    ComputerOpponent* computer = nullptr;

    Match(int level, bool computer, const std::string& preset = "casual")
        : table(level, InitMenuScript::levelLives[size_t(level)]) {
        if (!computer) return;
        // Both prefs are written before joinIfChosen(), which goes by the saved choice; in the
        // other order the computer would not be at the table.
        PlayerPrefs::SetInt("player2computer", 1);
        PlayerPrefs::SetString("computerpreset", preset);
        ComputerOpponent::joinIfChosen(Ref<GameObject>(shield()));
        table.h.step();
        // The constructor's parameter hides the member of the same name, so `this->` is needed to
        // store the pointer.
        this->computer = GameObject::Find("ComputerOpponent")->GetComponent<ComputerOpponent>();
    }
};

std::vector<Vec3> ballPositions() {
    std::vector<Vec3> out;
    // An empty slot gives a zero vector instead of being skipped, so index i means the same ball
    // in two lists taken at different times.
    for (const auto& ball : GameManager::Instance().balls)
        out.push_back(ball ? ball->transform().position() : Vec3{});
    return out;
}

TEST(ComputerOpponent, PlaysPlayerTwoToTheEndOfTheLevel) {
    Match match(1, true);
    ASSERT_NE(match.computer, nullptr);
    // Player 1 is played from here, through the pointer, and only on Player 1's turns.
    AutoPlayer::registerScriptOrder();
    auto& one = GameObject::Create("PlayerOne").AddComponent<AutoPlayer>();
    one.skill = *Skill::preset("casual");
    one.useRollouts = false;
    one.side = 1;
    // A fixed seed, so that Player 1's choices don't vary from run to run.
    one.seed = 3;

    // Three slots let the turn number, 1 or 2, be used as the index directly; slot 0 is not read.
    std::array<int, 3> shotsBy{};
    bool rolling = false;
    const bool ended = match.table.h.runUntil(
        [&] {
            const bool now = match.table.cue().ballsInMovement;
            // Counts a shot only on the change from still to moving. Frames of still, moving,
            // moving, still, moving make two shots, not three.
            if (now && !rolling) ++shotsBy[size_t(GameManager::Instance().offlinePlayerTurn)];
            rolling = now;
            // Any result but Playing ends the wait, so a lost level is as good an ending as a
            // cleared one.
            return one.result() != AutoPlayer::Result::Playing;
        },
        1800);
    ASSERT_TRUE(ended) << "shots by 1: " << shotsBy[1] << ", by 2: " << shotsBy[2];
    EXPECT_GT(shotsBy[1], 0);
    EXPECT_GT(shotsBy[2], 0) << "the computer took its turns";
    EXPECT_GT(match.table.logCount("Turn: ") + match.table.logCount("Fault: "), 0);
    // Clearing the level pays the player its reward of 100, with the computer's help or not;
    // the computer earns nothing of its own.
    const bool cleared = one.result() == AutoPlayer::Result::Cleared;
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), cleared ? 100 : 0);
}

// While the computer has the table, a drag of the player's over it turns nothing.
TEST(ComputerOpponent, ThePlayersDragOnTheTableIsCaughtOnItsTurn) {
    Match match(3, true);
    // The turn is handed over directly instead of being played for, and the steps that follow let
    // the shield react to it.
    GameManager::Instance().offlinePlayerTurn = ComputerOpponent::kSide;
    GameObject* catcher = shield();
    ASSERT_NE(catcher, nullptr);
    match.table.h.step(2);
    ASSERT_TRUE(catcher->activeSelf());
    const float before = ShotDriver::cueDegrees();
    const Vec3 ball = match.table.cueBall().transform().position();
    // The drag starts 1.2 units above the cue ball and runs sideways, so it would swing the cue if
    // it got through.
    const Vec2 from = match.table.h.toScreen({ball.x, ball.y + 1.2f, 0});
    match.table.h.drag(from, {from.x + 200, from.y}, 6);
    EXPECT_FLOAT_EQ(ShotDriver::cueDegrees(), before);
    EXPECT_FALSE(match.table.cue().displayTouched);

    // Player 1's turn: the same drag turns the cue.
    GameManager::Instance().offlinePlayerTurn = 1;
    match.table.h.step(2);
    EXPECT_FALSE(catcher->activeSelf());
    match.table.h.drag(from, {from.x + 200, from.y}, 6);
    // The counterpart to the check above: the same drag does turn the cue on Player 1's turn, so
    // the earlier stillness came from the shield and not from a drag that has no effect.
    EXPECT_NE(ShotDriver::cueDegrees(), before);
}

using ComputerSetting = SavedStoreTest;

TEST_F(ComputerSetting, IsAPersonUntilChosenAndIsSaved) {
    {
        auto h = launch();
        click(*h, "SettingsButton");
        EXPECT_TRUE(shownChosen("Player2PersonChoice")) << "a person until chosen";
        // Opening the settings must not write the default; the key appears only with a choice.
        EXPECT_FALSE(PlayerPrefs::HasKey("player2computer"));
        click(*h, "Player2ExpertChoice");
        EXPECT_EQ(PlayerPrefs::GetInt("player2computer"), 1);
        EXPECT_EQ(PlayerPrefs::GetString("computerpreset"), "expert");
    }
    {
        // A second launch finds the choice in the saved prefs, since the first game is gone with
        // its scope.
        auto h = launch();
        click(*h, "SettingsButton");
        EXPECT_TRUE(shownChosen("Player2ExpertChoice")) << "the settings show the saved choice";
        click(*h, "Player2PersonChoice");
        // Going back to a person stores 0 and doesn't rely on the key being absent.
        EXPECT_EQ(PlayerPrefs::GetInt("player2computer"), 0);
    }
}

struct HintGame {
    shot::Table table{3, 8};
    HintShot& hint() { return *GameObject::Find("Hint")->GetComponent<HintShot>(); }
    bool ghostShown() {
        GameObject* g = GameObject::Find("HintGhost");
        // The ghost may not exist yet, which counts as not shown.
        return g && g->activeInHierarchy();
    }
    void tapHint() { click(table.h, "HintButton"); }
};

TEST(Hint, ShowsTheGhostCueFreeOnceThenForCoins) {
    HintGame game;
    PlayerPrefs::SetInt("Coins", 120);
    // Positions and lives are noted before the first hint and compared after the second, to show
    // that hints leave the game itself untouched.
    const std::vector<Vec3> balls = ballPositions();
    const int lives = GlobalGameHandler::RemaningLifes;

    game.tapHint();
    ASSERT_TRUE(game.ghostShown());
    ASSERT_TRUE(game.hint().plan());
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 120) << "the first hint is free";
    // The ghost cue lies behind the cue ball along the hint's aim.
    const auto& cue = GameObject::Find("HintCue")->GetComponent<LineRenderer>()->positions;
    ASSERT_EQ(cue.size(), 2u);
    const float a = game.hint().plan()->aimDegrees * 3.14159265f / 180.f;
    const Vec3 ball = game.table.cueBall().transform().position();
    // Takes the ball's centre at the line's own depth, so `back` lies in the table's plane and
    // points from the ball to the cue's second point.
    const Vec3 back = cue[1] - Vec3{ball.x, ball.y, cue[1].z};
    // `back` points against the aim, so it is negated first. Passing the aim through sine and
    // cosine wraps it into atan2's range: 270 degrees becomes -90, as on the left side.
    EXPECT_NEAR(std::atan2(-back.y, -back.x), std::atan2(std::sin(a), std::cos(a)), 1e-3);
    EXPECT_EQ(GameObject::Find("HintBall")->GetComponent<LineRenderer>()->positions.size(), 40u)
        << "the ghost ball where the cue ball meets the object ball";

    // Turning 40 degrees off the planned aim clears the ghost, so the next tap asks for a new
    // hint.
    game.table.aimAngle(game.hint().plan()->aimDegrees + 40);
    game.table.h.step();
    EXPECT_FALSE(game.ghostShown()) << "aiming away takes the hint off";

    game.tapHint();
    EXPECT_TRUE(game.ghostShown());
    // The second hint costs 50: 120 - 50 = 70.
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 70) << "the next one costs coins";
    EXPECT_EQ(ballPositions(), balls);
    EXPECT_EQ(GlobalGameHandler::RemaningLifes, lives);
}

TEST(Hint, SaysSoWhenCoinsAreShort) {
    HintGame game;
    PlayerPrefs::SetInt("Coins", 30);
    // This uses up the free hint, which is given although 30 coins would not pay for one.
    game.tapHint();
    game.table.aimAngle(game.hint().plan()->aimDegrees + 40);
    game.table.h.step();
    ASSERT_FALSE(game.ghostShown());

    // Now a hint must be paid for, and 30 is less than 50: no ghost appears, no coins are taken
    // and the reason is logged once.
    game.tapHint();
    EXPECT_FALSE(game.ghostShown());
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 30);
    EXPECT_EQ(game.table.logCount("hint: 30 coins, 50 needed"), 1);
    // The bubble may first finish the message before it.
    game.table.h.runUntil([] { return !textOf(find("MessageBubble"), "BubbleText").empty(); }, 8);
    EXPECT_EQ(textOf(find("MessageBubble"), "BubbleText"), "A hint costs 50 coins");
}

TEST(Hint, GoesWhenThePlayerShoots) {
    HintGame game;
    game.tapHint();
    ASSERT_TRUE(game.ghostShown());
    // The aim isn't changed here, so it is the shot that takes the ghost away.
    game.table.shoot(20);
    EXPECT_FALSE(game.ghostShown());
}

}  // namespace
