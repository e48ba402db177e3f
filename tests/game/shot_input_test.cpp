#include <gtest/gtest.h>

#include "engine/app/InputScript.h"
#include "game/shot_support.h"
#include "match/CueController.h"

using namespace engine;

TEST(ShotInput, TheExampleBreakScriptPlaysAFullPowerBreakOnLevelOne) {
    std::string error;
    auto script = InputScript::load(std::string(CUSHION_RESOURCES_DIR) + "/../examples/break.input",
                                    720, error);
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
    EXPECT_TRUE(t.waitForRest(15.f));
    EXPECT_GE(t.logCount("TRIGGER: bumper"), 10) << "the rack spread to the cushions";
}
