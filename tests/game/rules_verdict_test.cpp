#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/ui/UI.h"
#include "game/rules_match.h"
#include "game/rules_shots.h"
#include "localization/Localization.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/StaticStrings.h"
#include "screen/GameControllerScript.h"
#include "screen/MatchHudView.h"

using namespace engine;
using rules::Match;
using rules::MatchSetup;

namespace {

/// One rule case: how the table is set and the shot played, and what the player must see.
struct VerdictCase {
    std::string name;
    bool isBreak;  ///< the first shot of the match, judged by the break test
    int lives;
    rules::Shot (*stage)(Match&);
    std::string fault;  ///< the fault text shown first, "" for none
    int sideAfter;      ///< who is at the table after the hand-over
    int livesLost;
    bool scratch;  ///< the cue ball dropped: re-spotted and in hand
    bool failed;   ///< the level is lost
};

std::ostream& operator<<(std::ostream& out, const VerdictCase& c) { return out << c.name; }

class RulesVerdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(RulesVerdict, JudgesTheShotAndHandsOverTheTable) {
    const VerdictCase& c = GetParam();
    Match m({.level = 1, .lives = c.lives});
    GameManager& gm = GameManager::Instance();
    const rules::Shot shot = c.stage(m);
    if (!c.isBreak) gm.ballsStriked = true;
    m.waitForQuietBubble();

    const size_t mark = m.logMark();
    const size_t shownBefore = m.shown().size();
    ASSERT_TRUE(m.playShot(shot.target, shot.strength)) << "the shot never came to rest";

    // The controls are back this frame, the lives counted: a lost life breaks the heart.
    const int left = c.lives - c.livesLost;
    EXPECT_EQ(GlobalGameHandler::RemaningLifes, left);
    EXPECT_EQ(m.livesText(), left > 0 ? std::to_string(left) : "0");
    EXPECT_FALSE(GlobalGameHandler::isShoot);
    EXPECT_EQ(m.screen().heartBroken->activeSelf(), c.livesLost > 0);
    EXPECT_EQ(m.screen().heartBeating->activeSelf(), c.livesLost == 0);
    EXPECT_EQ(gm.offlinePlayerTurn, c.sideAfter);
    EXPECT_EQ(GlobalGameHandler::levelfail, c.failed);
    // The top bar marks the side at the table.
    const auto& view = *GameObject::Find("MatchHud")->GetComponent<MatchHudView>();
    EXPECT_EQ(view.turnMark1->activeSelf(), c.sideAfter == 1);
    EXPECT_EQ(view.turnMark2->activeSelf(), c.sideAfter == 2);

    // After a scratch or an invalid break the cue ball is back on its free marker; after a
    // scratch it is in hand, the hand marker beside it.
    const Vec3 ball = m.cueBall().transform().position();
    if (c.scratch || (c.isBreak && !c.fault.empty())) {
        EXPECT_TRUE(m.cueBall().activeSelf());
        EXPECT_NEAR(ball.x, m.startMarker().x, 1e-4f);
        EXPECT_NEAR(ball.y, m.startMarker().y, 1e-4f);
    }
    EXPECT_EQ(gm.hasCueInHand, c.scratch);
    if (c.scratch) {
        EXPECT_TRUE(gm.ballHand->activeSelf());
        EXPECT_FLOAT_EQ(gm.ballHand->transform().position().x, ball.x);
    }

    // Per-shot facts are cleared for the next shot; the break is behind us.
    EXPECT_FALSE(gm.firstBallTouched);
    EXPECT_FALSE(gm.wasFault);
    EXPECT_FALSE(gm.validPot);
    EXPECT_EQ(gm.ballTouchedBand, 0);
    EXPECT_EQ(gm.faultMessage, "");
    EXPECT_TRUE(gm.ballsStriked);
    EXPECT_FALSE(gm.stopTimer);

    // The bubble: the fault first (the window was quiet), then the side that takes the
    // table; a side that keeps it is not announced.
    const float handOver = m.h.time();
    m.run(7.f);
    std::vector<std::string> shown;
    for (size_t i = shownBefore; i < m.shown().size(); ++i) shown.push_back(m.shown()[i].text);
    std::vector<std::string> expected;
    if (!c.fault.empty()) expected.push_back(Localization::Get(c.fault));
    if (c.sideAfter == 2)
        expected.push_back(Localization::Get(StaticStrings::offlineModePlayer2Name + " turn"));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(m.logCount(c.sideAfter == 2 ? "Fault: " + c.fault : "Turn: 1", mark), 1);

    if (c.failed) {
        EXPECT_TRUE(m.screen().levelfailtxt->activeSelf());
        EXPECT_NE(std::find(m.host->calls.begin(), m.host->calls.end(), "showInterstitial(0)"),
                  m.host->calls.end());
    }
    // Two seconds after the loss the heart beats again.
    EXPECT_GT(m.h.time(), handOver + 2.f);
    EXPECT_TRUE(m.screen().heartBeating->activeSelf());
    EXPECT_FALSE(m.screen().heartBroken->activeSelf());
}

const VerdictCase kCases[] = {
    {"InvalidBreak", true, 5, rules::plainMiss, StaticStrings::invalidStrike, 2, 1, false, false},
    {"BreakWithAPot", true, 5, rules::straightPot, "", 1, 0, false, false},
    {"ScratchAfterContact", false, 5, rules::scratchAfterContact, StaticStrings::potedCueBall, 2, 2,
     true, false},
    {"PotAndScratch", false, 5, rules::potAndScratch, StaticStrings::potedCueBall, 2, 2, true,
     false},
    {"NoContact", false, 5, rules::noContact, StaticStrings::faultCueBallDidntStrike, 2, 1, false,
     false},
    {"NoCushionAfterContact", false, 5, rules::touchOnly, StaticStrings::invalidShotNoBandContact,
     2, 1, false, false},
    {"PlainMiss", false, 5, rules::plainMiss, "", 2, 1, false, false},
    {"OneLifeLeftAndAMiss", false, 1, rules::plainMiss, "", 2, 1, false, true},
    {"TwoLivesLeftAndPotWithScratch", false, 2, rules::potAndScratch, StaticStrings::potedCueBall,
     2, 2, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RulesVerdict, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
