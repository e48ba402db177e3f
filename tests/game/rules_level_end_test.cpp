#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "game/rules_match.h"
#include "game/rules_shots.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "screen/GameControllerScript.h"

using namespace engine;
using rules::Match;
using rules::MatchSetup;

namespace {

constexpr float kFrame = testing_support::Harness::kFrame;

/// Leaves one object ball to pot: every other one counts as potted already.
void lastBallLeft(Match& m) { GlobalGameHandler::ballNumber = int(m.objectBalls().size()) - 1; }

/// Plays `shot` and returns the game time at which the last ball dropped (the rack's
/// completion), or a negative time when it never did.
float playUntilComplete(Match& m, const rules::Shot& shot) {
    const size_t mark = m.logMark();
    m.aimAt(shot.target);
    m.shoot(shot.strength);
    for (float waited = 0; waited < 20.f; waited += kFrame) {
        m.run(kFrame);
        if (m.logCount("level succesflag", mark) > 0) return m.h.time();
    }
    return -1.f;
}

int calls(const Match& m, const std::string& call) {
    return int(std::count(m.host->calls.begin(), m.host->calls.end(), call));
}

struct CompleteCase {
    std::string name;
    int level;
    int lives;
    int savedLevels;
    int levelsAfter;
    int coinsAfter;
    bool victory;
};

std::ostream& operator<<(std::ostream& out, const CompleteCase& c) { return out << c.name; }

class RulesLevelComplete : public testing::TestWithParam<CompleteCase> {};

TEST_P(RulesLevelComplete, SavesAtOnceAndShowsThePanelFiveSecondsLater) {
    const CompleteCase& c = GetParam();
    Match m({.level = c.level, .lives = c.lives, .savedLevels = c.savedLevels, .savedCoins = 250});
    const rules::Shot shot = rules::straightPot(m);
    lastBallLeft(m);
    const float done = playUntilComplete(m, shot);
    ASSERT_GT(done, 0.f) << "the last ball never dropped";
    m.run(2 * kFrame);

    // Progress is saved in the frame after the rack is cleared, with the ads asked for.
    EXPECT_EQ(PlayerPrefs::GetInt("Levels"), c.levelsAfter);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), c.coinsAfter);
    EXPECT_EQ(PlayerPrefs::GetInt("victory"), c.victory ? 1 : 0);
    EXPECT_EQ(calls(m, "showInterstitial(0)"), 1);
    EXPECT_EQ(calls(m, "showBanner()"), 1);

    GameObject& panel = *m.screen().levelComptext;
    m.run(done + 4.9f - m.h.time());
    EXPECT_FALSE(panel.activeSelf());
    m.run(0.2f);
    EXPECT_TRUE(panel.activeSelf());
    // The reset that came with the panel switches the turn announcements to the short form.
    EXPECT_FALSE(GameManager::Instance().offlineMode);
    // Nothing more is saved however long the panel stays.
    m.run(5.f);
    EXPECT_EQ(PlayerPrefs::GetInt("Levels"), c.levelsAfter);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), c.coinsAfter);
}

const CompleteCase kCompleteCases[] = {
    {"NewestLevelWithSixLives", 3, 6, 3, 4, 350, true},
    {"NewestLevelWithFiveLives", 3, 5, 3, 4, 350, false},
    {"OlderLevel", 3, 5, 5, 5, 250, false},
    {"OlderLevelWithSixLives", 3, 6, 5, 5, 250, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RulesLevelComplete, testing::ValuesIn(kCompleteCases),
                         [](const auto& info) { return info.param.name; });

TEST(RulesLevelEnd, FailingAfterTheRackIsClearedRunsBothSequences) {
    // The last ball drops with the cue ball: the rack is complete at once, and the scratch
    // costs the last two lives when the controls come back.
    Match m({.level = 2, .lives = 2, .savedLevels = 2});
    const rules::Shot shot = rules::potAndScratch(m);
    GameManager::Instance().ballsStriked = true;
    lastBallLeft(m);
    const float done = playUntilComplete(m, shot);
    ASSERT_GT(done, 0.f);
    ASSERT_TRUE(m.waitForControls());
    const float failedAt = m.h.time();
    EXPECT_TRUE(GlobalGameHandler::levelfail);
    EXPECT_EQ(m.livesText(), "0");
    EXPECT_EQ(PlayerPrefs::GetInt("Levels"), 3);

    GameObject& complete = *m.screen().levelComptext;
    GameObject& failed = *m.screen().levelfailtxt;
    m.run(failedAt + 0.45f - m.h.time());
    EXPECT_FALSE(failed.activeSelf());
    m.run(0.1f);
    EXPECT_TRUE(failed.activeSelf());
    EXPECT_FALSE(complete.activeSelf());
    m.run(done + 5.1f - m.h.time());
    EXPECT_TRUE(complete.activeSelf());
    EXPECT_TRUE(failed.activeSelf());
    // Each flow asked for its own interstitial.
    EXPECT_EQ(calls(m, "showInterstitial(0)"), 2);
}

}  // namespace
