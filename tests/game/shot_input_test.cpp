#include <gtest/gtest.h>

#include <vector>

#include "engine/app/InputScript.h"
#include "game/shot_support.h"
#include "match/CueController.h"

using namespace engine;

TEST(ShotInput, TheExampleBreakScriptPlaysAFullPowerBreakOnLevelOne) {
    std::string error;
    auto script = InputScript::load(std::string(CUSHION_EXAMPLES_DIR) + "/break.input", 720, error);
    ASSERT_TRUE(script) << error;
    shot::Table t(1);
    const float angle = t.cue().cue->transform().eulerAngles().z;
    // The script counts game time from the start of the game, as the binary plays it.
    const double offset = t.h.time();
    ASSERT_TRUE(t.h.runUntil(
        [&] {
            script->feedDue(t.h.time() - offset);
            return t.logCount("shot the cue") > 0;
        },
        5.f));
    EXPECT_EQ(t.cue().steps, 50);
    EXPECT_NEAR(t.cue().cue->transform().eulerAngles().z, angle, 0.5f) << "aimed at the rack";
    std::vector<Vec3> racked;
    for (GameObject* ball : t.objectBalls()) racked.push_back(ball->transform().position());
    EXPECT_TRUE(t.waitForRest(15.f));
    // The rack spread over the table: most balls ran well away from their places, several
    // of them to the cushions. One break is chaotic, so the figures are loose: this one
    // sends 9 balls two diameters or more and makes 7 cushion contacts.
    int spread = 0;
    for (size_t i = 0; i < racked.size(); ++i)
        if (distance(t.objectBalls()[i]->transform().position(), racked[i]) > 4 * kBallRadius)
            ++spread;
    EXPECT_GE(spread, 8);
    EXPECT_GE(t.logCount("TRIGGER: bumper"), 5);
}
