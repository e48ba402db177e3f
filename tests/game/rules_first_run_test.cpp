/*
 * Plays the first-run game with simulated touches and shots and checks what follows: the hints on
 * the tutorial table, the scene it ends in and the preferences it writes. Each test builds its own
 * Match, which stores the "firsttime" preference and sets tutoral_anim back to zero before the
 * scene loads. The hint tests then read that counter and the two hint objects after each touch, so
 * both the number of touches and the frames between them matter.
 */
#include <gtest/gtest.h>

#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneManager.h"
#include "game/rules_match.h"
#include "game/rules_shots.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "screen/GameControllerScript.h"
#include "screen/tutorialAn.h"

using namespace engine;
using rules::Match;

namespace {

constexpr float kFrame = testing_support::Harness::kFrame;

/// A touch on the open table, below the bar and away from the controls.
void touch(Match& m) {
    const Vec2 at = m.h.toScreen({1.5f, -2.f, 0});
    m.h.press(at);
    m.run(kFrame);
    // The release comes a frame after the press and gets a frame of its own, so two calls in a row
    // never share a frame.
    m.h.release(at);
    m.run(kFrame);
}

TEST(RulesFirstRun, OneShotOnTheTutorialTableThenTheLevelMap) {
    Match m({.level = 0, .lives = 5, .firstRun = true});
    GameControllerScript& screen = m.screen();
    EXPECT_TRUE(screen.tutorialtable->activeSelf());
    for (const auto& table : screen.tables) EXPECT_FALSE(table->activeSelf());
    auto* hints = screen.tutorialtable->GetComponent<tutorialAn>();
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->tutorial1->activeSelf());
    EXPECT_FALSE(hints->tutorial2->activeSelf());

    // Any shot ends the first-run game once its lives are counted.
    const Vec3 from = m.cueBall().transform().position();
    m.aimAt({from.x + 1.f, from.y});
    m.shoot(20);
    const size_t mark = m.logMark();
    ASSERT_TRUE(m.h.runUntil([&] { return SceneManager::activeScene() == "Menu"; }, 40.f));
    EXPECT_EQ(m.logCount("0first time", mark), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("firsttime"), 1);
    EXPECT_TRUE(GlobalGameHandler::nextlevel);
    // Nothing of a level's progress is written by the first-run game.
    EXPECT_EQ(PlayerPrefs::GetInt("Levels"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
}

TEST(RulesFirstRun, HintsStepOnePerTouch) {
    Match m({.level = 0, .firstRun = true});
    auto& hints = *m.screen().tutorialtable->GetComponent<tutorialAn>();
    GameObject& aim = *hints.tutorial1;
    GameObject& shoot = *hints.tutorial2;
    // The second step depends on the aim line being up, so the touches below prove nothing unless
    // this holds.
    ASSERT_TRUE(hints.lineRend->activeInHierarchy());
    EXPECT_EQ(GlobalGameHandler::tutoral_anim, 0);

    touch(m);  // the first hint is already up: only the count moves
    EXPECT_EQ(GlobalGameHandler::tutoral_anim, 1);
    EXPECT_TRUE(aim.activeSelf());
    EXPECT_FALSE(shoot.activeSelf());

    touch(m);  // the aim line is up, so the power hint replaces the aim hint
    EXPECT_EQ(GlobalGameHandler::tutoral_anim, 2);
    EXPECT_FALSE(aim.activeSelf());
    EXPECT_TRUE(shoot.activeSelf());

    // The third touch takes the power hint down; the fourth still counts but brings neither hint
    // back.
    for (int n = 3; n <= 4; ++n) {
        touch(m);
        EXPECT_EQ(GlobalGameHandler::tutoral_anim, n);
        EXPECT_FALSE(aim.activeSelf());
        EXPECT_FALSE(shoot.activeSelf());
    }
}

TEST(RulesFirstRun, WithoutTheAimLineTheSecondHintNeverComes) {
    Match m({.level = 0, .firstRun = true});
    auto& hints = *m.screen().tutorialtable->GetComponent<tutorialAn>();
    touch(m);
    // With the line hidden, the second touch raises the count to 2 but leaves the aim hint up. The
    // third one hides that hint all the same.
    hints.lineRend->SetActive(false);
    touch(m);
    EXPECT_EQ(GlobalGameHandler::tutoral_anim, 2);
    EXPECT_TRUE(hints.tutorial1->activeSelf());
    EXPECT_FALSE(hints.tutorial2->activeSelf());
    touch(m);
    EXPECT_FALSE(hints.tutorial1->activeSelf());
}

TEST(RulesFirstRun, TouchesInConsecutiveFramesMakeOneStep) {
    Match m({.level = 0, .firstRun = true});
    const Vec2 at = m.h.toScreen({1.5f, -2.f, 0});
    m.h.press(at);
    m.run(kFrame);
    m.h.release(at);
    // No frame runs between the release above and this press, unlike in touch(), so the count ends
    // at 1 and not 2.
    m.h.press(at);
    m.run(kFrame);
    m.h.release(at);
    m.run(3 * kFrame);
    EXPECT_EQ(GlobalGameHandler::tutoral_anim, 1);
}

TEST(RulesFirstRun, LaterGamesHaveNoHints) {
    Match m({.level = 1});
    auto* hints = m.screen().tutorialtable->GetComponent<tutorialAn>();
    ASSERT_NE(hints, nullptr);
    // activeInHierarchy is also false when only a parent is switched off, so the hint's own flag
    // may still be set.
    EXPECT_FALSE(hints->tutorial1->activeInHierarchy());
    touch(m);
    EXPECT_EQ(GlobalGameHandler::tutoral_anim, 0);
}

}  // namespace
