/*
 * Checks the choice of playing hand in two ways. One test follows the saved number through three
 * launches on the same store; the other plays a match for each hand at two screen sizes. In the
 * match nothing is tapped at a fixed pixel: table edges, knob and spin ball are projected from the
 * scene to the screen, compared, and then used as touch points. The spin is set before the shot,
 * while the cue is still waiting to be fired.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "controls/ShotPowerScript.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/frontend_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "scenes/TableObjects.h"
#include "scenes/Tables.h"
#include "scenes/menuWidgets.h"

// The left-handed layout: chosen in the settings, kept in the saved progress, and played
// with the power bar at the right of the table and the spin ball at its left.

using namespace engine;
using namespace frontend_support;
using testing_support::Harness;

namespace {

// The screen given to launch(), in the same units toScreen() returns, so a projected x can be
// compared with w directly.
struct ScreenSize {
    int w, h;
};

using FrontendComfort = SavedStoreTest;

TEST_F(FrontendComfort, TheLeftHandedChoiceIsSavedAndOutlivesTheRun) {
    {
        auto h = launch();
        click(*h, "SettingsButton");
        // Nothing has been tapped yet, so this is the default; a saved 0 means the same hand, and
        // 1 the left one.
        EXPECT_TRUE(shownChosen("RightHandedChoice")) << "right-handed until chosen";
        EXPECT_FALSE(shownChosen("LeftHandedChoice"));
        click(*h, "LeftHandedChoice");
        EXPECT_EQ(PlayerPrefs::GetInt("lefthanded"), 1);
        EXPECT_TRUE(shownChosen("LeftHandedChoice"));
    }
    {
        auto h = launch();
        EXPECT_EQ(PlayerPrefs::GetInt("lefthanded"), 1) << "on disk for the next run";
        click(*h, "SettingsButton");
        EXPECT_TRUE(shownChosen("LeftHandedChoice")) << "the settings show the saved choice";
        click(*h, "RightHandedChoice");
        EXPECT_EQ(PlayerPrefs::GetInt("lefthanded"), 0);
    }
    auto h = launch();
    EXPECT_EQ(PlayerPrefs::GetInt("lefthanded"), 0) << "and back again";
}

struct HandCase {
    ScreenSize size;
    bool leftHanded;
};

// Adds the parameter to the saved-store fixture, so each case still has its own config and
// launch().
class FrontendComfortPlay : public FrontendComfort,
                            public ::testing::WithParamInterface<HandCase> {};

/// A match on level 1 as a player reaches it from the menu.
void playLevelOne(Harness& h) {
    click(h, "PlayButton");
    click(h, "Level1");
    // A failed ASSERT here leaves only this helper, not the test that called it; the caller goes
    // on with its own checks.
    ASSERT_TRUE(h.runUntil([] { return SceneManager::activeScene() == "GameScene"; }, 5.f));
    h.runFor(0.6f);  // the power bar slides in
}

Vec2 screenAt(const Harness& h, const GameObject& g) {
    return h.toScreen(g.transform().position());
}

TEST_P(FrontendComfortPlay, ThePowerBarAndTheSpinBallWorkOnThePlayersSides) {
    const auto [size, leftHanded] = GetParam();
    {
        // A short-lived Runtime writes the hand to the store before the launch, so the match is
        // laid out for it from the start.
        Runtime seed(config);
        PlayerPrefs::SetInt("lefthanded", leftHanded ? 1 : 0);
    }
    auto h = launch(size.w, size.h);
    playLevelOne(*h);
    // The outline below is read from table 1, so the match must really be on that table for the
    // edges to fit the picture.
    ASSERT_EQ(GlobalGameHandler::TableNumber, 1);

    const TableOutline table = tableOutline(loadTable(1));
    const float tableLeft = h->toScreen({table.left, 0, 0}).x;
    const float tableRight = h->toScreen({table.right, 0, 0}).x;
    ShotPowerScript& bar = *ShotPowerScript::instance;
    const Vec2 knob = screenAt(*h, *bar.cue);
    GameObject& icon = find("CueSpinIcon");
    const Vec2 spinIcon = screenAt(*h, icon);
    // Being beside the table is not enough, both must also be on the screen. 1024x768 is the
    // tighter case: 1.33 wide for each unit of height against 1.78 for 1280x720.
    for (Vec2 at : {knob, spinIcon}) {
        EXPECT_GT(at.x, 0.f);
        EXPECT_LT(at.x, float(size.w));
    }
    if (leftHanded) {
        EXPECT_GT(knob.x, tableRight) << "the bar stands right of the table";
        EXPECT_LT(spinIcon.x, tableLeft) << "the spin ball left of it";
    } else {
        EXPECT_LT(knob.x, tableLeft) << "the bar stands left of the table";
        EXPECT_GT(spinIcon.x, tableRight) << "the spin ball right of it";
    }

    // Spin: a tap on the icon opens the large ball, on the icon's side of the table; a tap
    // on the large ball, right of and above its middle, sets side and top spin.
    h->press(spinIcon);
    // A frame passes between press and release so that the game sees the finger down before it
    // sees it lifted.
    h->step();
    h->release(spinIcon);
    h->runFor(0.3f);
    GameObject& big = find("cueSpinBallBig");
    const Vec3 middle = big.transform().position();
    const float tableMiddle = (tableLeft + tableRight) / 2;
    // One comparison serves both hands: the ball must be left of the table's middle for a
    // left-hander and must not be for a right-hander.
    EXPECT_EQ(h->toScreen(middle).x < tableMiddle, leftHanded) << "the large ball opens nearby";
    const Vec2 onBall = h->toScreen({middle.x + 0.8f, middle.y + 0.5f, middle.z});
    h->press(onBall);
    h->step();
    h->release(onBall);
    h->runFor(0.3f);
    const Vec3 spin = GameManager::Instance().cueController->trickShotAdd;
    // The tap offset is divided by 20 and its sign turned: 0.8 to the right gives -0.04, 0.5 up
    // gives -0.025. The two differ by 0.015, three times the tolerance, so swapped axes would
    // fail.
    EXPECT_NEAR(spin.y, -0.8f / 20, 0.005f) << "side spin from the tap";
    EXPECT_NEAR(spin.z, -0.5f / 20, 0.005f) << "top spin from the tap";

    // Shoot: the knob pulled three quarters of the way down and let go.
    const float range = bar.cue->transform().position().y - bar.posEnd->transform().position().y;
    const Vec3 grip = bar.cue->transform().position();
    // The pull is worked out in scene units and then projected. With the knob 4 units above
    // posEnd, the target lies 3 units below the grip.
    const Vec2 pulled = h->toScreen({grip.x, grip.y - 0.75f * range, grip.z});
    // The spin taps must not have fired anything, or the last check would pass without the pull.
    ASSERT_FALSE(GlobalGameHandler::isShoot);
    h->press(knob);
    h->step();
    // The knob is dragged in ten equal parts with a frame for each, as a finger would move it; i =
    // 10 lands exactly on pulled.y, and x stays at the knob's.
    for (int i = 1; i <= 10; ++i) {
        h->move({knob.x, knob.y + (pulled.y - knob.y) * float(i) / 10.f});
        h->step();
    }
    h->release(pulled);
    h->step();
    EXPECT_TRUE(GlobalGameHandler::isShoot) << "the pull fired the shot";
}

std::string caseName(const ::testing::TestParamInfo<HandCase>& info) {
    const HandCase& c = info.param;
    // Gives names such as LeftHanded_1280x720. Test names must be unique and may hold only
    // letters, digits and underscores, which is why the size is joined by an x.
    return std::string(c.leftHanded ? "LeftHanded_" : "RightHanded_") + std::to_string(c.size.w) +
           "x" + std::to_string(c.size.h);
}

INSTANTIATE_TEST_SUITE_P(BothHands, FrontendComfortPlay,
                         ::testing::Values(HandCase{{1280, 720}, true}, HandCase{{1024, 768}, true},
                                           HandCase{{1280, 720}, false},
                                           HandCase{{1024, 768}, false}),
                         caseName);

}  // namespace
