/*
 * Drives a headless match through its pause, level-complete and cross-promotion panels with
 * pointer taps, then checks the scene, animator states and platform requests that follow. The
 * recording host keeps those requests as strings in call order, so a test either compares the last
 * entry or notes the list's size before a tap and reads the entry at that index. Restart, Home and
 * Next change the scene, so these tests step a few frames before looking at the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/ShotPowerScript.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/rules_match.h"
#include "game/rules_shots.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "screen/GameControllerScript.h"
#include "screen/MatchHudView.h"

using namespace engine;
using rules::Match;
using rules::tap;
using Calls = std::vector<std::string>;

namespace {

constexpr float kFrame = testing_support::Harness::kFrame;

// The panel must have a "Card" child that holds the named button, because both lookups are
// dereferenced directly.
GameObject& button(const GameObject& panel, const char* name) {
    return *panel.transform().find("Card")->transform().find(name);
}

TEST(RulesScreen, PauseSlidesTheControlsAwayAndResumeBringsThemBack) {
    Match m;
    m.run(1.f);
    GameControllerScript& screen = m.screen();
    tap(m, screen.pausebtn->gameObject());
    EXPECT_TRUE(screen.LevelPausePanel->activeSelf());
    // The match's ADManager started the native services with the scene, asking no banner.
    EXPECT_EQ(m.host->calls, (Calls{"initSdk()", "showBanner()", "showInterstitial(0)"}));
    EXPECT_EQ(ShotPowerScript::instance->anim->currentState(), "ShotPowerAnimation");
    EXPECT_EQ(screen.pausebtn->currentState(), "pausebtnAnim");
    EXPECT_EQ(screen.accuracy->currentState(), "accuracyAnim");
    EXPECT_EQ(screen.ballpots->currentState(), "ballpotOut");
    EXPECT_FALSE(screen.targetLines->activeSelf());
    EXPECT_FALSE(screen.ballHide->activeSelf());
    // The pause button fades away and stops taking the pointer.
    m.run(0.5f);
    EXPECT_FALSE(screen.pausebtn->gameObject().activeSelf());

    tap(m, button(*screen.LevelPausePanel, "Resume"));
    EXPECT_FALSE(screen.LevelPausePanel->activeSelf());
    EXPECT_EQ(m.host->calls.back(), "hideBanner()");
    EXPECT_EQ(ShotPowerScript::instance->anim->currentState(), "MakeVisible");
    EXPECT_EQ(screen.pausebtn->currentState(), "pausebtnanimOf");
    // The fade had left the button inactive, so without this reactivation the player could not
    // pause a second time.
    EXPECT_TRUE(screen.pausebtn->gameObject().activeSelf());
    EXPECT_TRUE(screen.targetLines->activeSelf());
    EXPECT_TRUE(screen.cueControllerScript->targetLine->activeSelf());
}

TEST(RulesScreen, RestartReplaysTheLevel) {
    Match m({.level = 3});
    // A new match starts with side 1, so side 2 is set here to make the reset visible after the
    // restart.
    GameManager::Instance().offlinePlayerTurn = 2;
    // Kept only to compare addresses; it is not dereferenced once the scene has been reloaded.
    const GameControllerScript* before = &m.screen();
    tap(m, m.screen().pausebtn->gameObject());
    tap(m, button(*m.screen().LevelPausePanel, "Restart"));
    m.run(3 * kFrame);
    EXPECT_EQ(SceneManager::activeScene(), "GameScene");
    // A null controller would also differ from the old address, so its existence is established
    // before the comparison.
    ASSERT_TRUE(GameControllerScript::gameController);
    EXPECT_NE(GameControllerScript::gameController.get(), before);
    EXPECT_EQ(GameManager::Instance().offlinePlayerTurn, 1);
    EXPECT_EQ(m.host->calls.back(), "hideBanner()");
}

TEST(RulesScreen, HomeGoesBackToTheMenuWithTheBanner) {
    Match m;
    tap(m, m.screen().pausebtn->gameObject());
    // Pausing has already logged a banner request, so the size is taken after it and calls[before]
    // is the first request Home causes.
    const size_t before = m.host->calls.size();
    tap(m, button(*m.screen().LevelPausePanel, "Home"));
    m.run(3 * kFrame);
    EXPECT_EQ(SceneManager::activeScene(), "Menu");
    EXPECT_FALSE(GlobalGameHandler::nextlevel);
    // The button's own request comes before whatever the menu asks for as it opens.
    ASSERT_GT(m.host->calls.size(), before);
    EXPECT_EQ(m.host->calls[before], "showBanner()");
}

TEST(RulesScreen, NextAfterACompletedLevelOpensTheLevelMap) {
    Match m({.level = 2, .savedLevels = 2});
    const rules::Shot pot = rules::straightPot(m);
    // One short of the full rack, so the single staged pot completes the level; a rack of 15 would
    // give 14.
    GlobalGameHandler::ballNumber = int(m.objectBalls().size()) - 1;
    ASSERT_TRUE(m.playShot(pot.target, pot.strength));
    GameObject& panel = *m.screen().levelComptext;
    // The controls can return before the panel opens, hence the further wait of up to six seconds.
    ASSERT_TRUE(m.h.runUntil([&] { return panel.activeSelf(); }, 6.f));
    const size_t before = m.host->calls.size();
    tap(m, button(panel, "Next"));
    m.run(3 * kFrame);
    EXPECT_EQ(SceneManager::activeScene(), "Menu");
    // Home and Next both load the menu scene; this flag tells them apart, being false after Home.
    EXPECT_TRUE(GlobalGameHandler::nextlevel);
    ASSERT_GT(m.host->calls.size(), before);
    EXPECT_EQ(m.host->calls[before], "hideBanner()");
}

TEST(RulesScreen, TheCrossPromotionPanelStartsHiddenAndOpensItsStorePage) {
    Match m;
    GameObject& panel = *m.screen().CustomAdPanel;
    EXPECT_FALSE(panel.activeSelf());
    std::vector<std::string> opened;
    Platform::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    panel.SetActive(true);
    tap(m, button(panel, "Get"));
    // The opener captures a local vector by reference, so it is removed before the assertion below
    // can leave the test early.
    Platform::setUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], m.screen().customAdUrl);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    tap(m, button(panel, "Close"));
    EXPECT_FALSE(panel.activeSelf());
}

class RulesScreenTables : public testing::TestWithParam<int> {};

TEST_P(RulesScreenTables, OnlyTheNarrowTablesShowTheExtraPottedBallCount) {
    const int table = GetParam();
    Match m({.level = table});
    const bool narrow = table == 4 || table == 5;
    EXPECT_EQ(m.screen().poedBalsExtra->activeSelf(), narrow);
    if (narrow) {
        const auto* view = GameObject::Find("MatchHud")->GetComponent<MatchHudView>();
        EXPECT_EQ(view->potted->text, "0/" + std::to_string(m.objectBalls().size()));
    }
}

// Tables 3 and 6 border the narrow pair on either side, so both outcomes are covered.
INSTANTIATE_TEST_SUITE_P(Tables, RulesScreenTables, testing::Values(3, 4, 5, 6));

}  // namespace
