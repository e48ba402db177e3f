#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/DesktopHost.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/bridge_recording_host.h"
#include "game/frontend_support.h"
#include "match/GlobalGameHandler.h"
#include "screen/GameControllerScript.h"

using namespace engine;
using namespace frontend_support;
using testing_support::Harness;

namespace {

constexpr const char* kExitToast = "Press back again to exit/0";

/// Back goes back: it closes what is open, leaves the level map and the shop for the main
/// panel, pauses and resumes a level, and only on the main panel warns that a second press
/// ends the game.
class FrontendBack : public ::testing::Test {
protected:
    void SetUp() override {
        resetRunState();
        registerGameIn("default");
        Platform::setActivity(host);
        PlayerPrefs::SetInt("firsttime", 1);
        PlayerPrefs::SetInt("Levels", 3);
        h.loadScene("Menu");
        h.runFor(1.f);  // a press at game time 0 would open no exit window
    }

    void back() {
        h.back();
        h.step();
    }
    static bool shown(const std::string& name) { return GameObject::Find(name) != nullptr; }

    /// From the main panel into level 1, through the level map, until it is playing.
    void enterLevel() {
        click(h, "PlayButton");
        click(h, "Level1");
        ASSERT_TRUE(h.runUntil([] { return SceneManager::activeScene() == "GameScene"; }, 5.f));
        h.runFor(1.f);
    }

    Harness h;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(FrontendBack, InTheMenuItClosesWhatIsOpenAndWarnsOnlyOnTheMainPanel) {
    const struct {
        const char* where;
        std::vector<const char*> clicks;  ///< from the main panel to the place
        const char* closed;               ///< gone after one press ("": nothing)
        const char* stays;                ///< on show after it
    } cases[] = {
        {"level map", {"PlayButton"}, "LevelSelectionPanel", "MenuPanel"},
        {"cue shop", {"CueShopButton"}, "CueShopPanel", "MenuPanel"},
        {"settings", {"SettingsButton"}, "SettingsPanel", "MenuPanel"},
        {"reset confirmation",
         {"SettingsButton", "ResetProgressButton"},
         "ResetPanel",
         "SettingsPanel"},
        {"free coins", {"MoreCoinsButton"}, "MoreCoinPanel", "MenuPanel"},
        {"not enough coins", {"CueShopButton", "Buy"}, "NoCoinPanel", "CueShopPanel"},
        {"more-games drawer", {"MoreGamesButton"}, "RateButton", "MenuPanel"},
        {"main panel", {}, "", "MenuPanel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        h.runFor(2.5f);  // the exit window of the case before closes
        host->toasts.clear();
        h.loadScene("Menu");
        h.runFor(0.5f);
        for (const char* control : c.clicks) {
            // "Buy": a cue that an empty balance cannot pay for.
            if (std::string(control) == "Buy")
                click(h, find(find("Cue3"), "Buy"));
            else
                click(h, control);
        }
        h.runFor(0.3f);
        const bool closes = *c.closed != '\0';
        if (closes) {
            ASSERT_TRUE(shown(c.closed));
        }

        back();
        h.runFor(0.3f);  // the drawer closes over a fifth of a second
        if (closes) {
            EXPECT_FALSE(shown(c.closed)) << "a back press closes it";
        }
        EXPECT_TRUE(shown(c.stays));
        EXPECT_FALSE(h.rt().quitRequested());
        const std::vector<std::string> toasts =
            closes ? std::vector<std::string>{} : std::vector<std::string>{kExitToast};
        EXPECT_EQ(host->toasts, toasts) << "only the main panel warns of leaving";

        back();
        EXPECT_EQ(h.rt().quitRequested(), !closes)
            << "two presses in a row leave only from the main panel";
        if (h.rt().quitRequested()) return;
    }
}

TEST_F(FrontendBack, AfterGoingBackTheMainPanelStillWantsTwoPressesToLeave) {
    click(h, "PlayButton");
    back();  // to the main panel
    back();
    EXPECT_FALSE(h.rt().quitRequested()) << "the first press on the main panel only warns";
    EXPECT_EQ(host->toasts, std::vector<std::string>{kExitToast});
    back();
    EXPECT_TRUE(h.rt().quitRequested());
}

TEST_F(FrontendBack, InALevelItPausesAndResumesAndNeverLeavesTheGame) {
    enterLevel();
    GameControllerScript& screen = *GameControllerScript::gameController.get();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        back();
        EXPECT_TRUE(screen.LevelPausePanel->activeSelf()) << "the first press pauses";
        EXPECT_EQ(screen.pausebtn->currentState(), "pausebtnAnim");
        back();
        EXPECT_FALSE(screen.LevelPausePanel->activeSelf()) << "the second press resumes";
        EXPECT_EQ(screen.pausebtn->currentState(), "pausebtnanimOf");
        h.runFor(0.5f);
    }
    EXPECT_FALSE(h.rt().quitRequested());
    EXPECT_TRUE(host->toasts.empty());
    EXPECT_EQ(SceneManager::activeScene(), "GameScene") << "the level in progress is kept";
}

TEST_F(FrontendBack, WhileAShotRunsItWaitsForTheControlsToComeBack) {
    enterLevel();
    GameControllerScript& screen = *GameControllerScript::gameController.get();
    GlobalGameHandler::isShoot = true;  // released, the balls not yet at rest
    back();
    EXPECT_FALSE(screen.LevelPausePanel->activeSelf());
    EXPECT_FALSE(h.rt().quitRequested());
    EXPECT_TRUE(host->toasts.empty());
}

TEST_F(FrontendBack, OnAFinishedLevelItGoesHome) {
    enterLevel();
    GameControllerScript::gameController->levelFail();
    h.runFor(1.f);
    ASSERT_TRUE(shown("LevelFailedPanel"));
    back();
    h.step();
    EXPECT_EQ(SceneManager::activeScene(), "Menu");
    EXPECT_TRUE(shown("MenuPanel"));
    EXPECT_FALSE(h.rt().quitRequested());
}

TEST_F(FrontendBack, ASimulatedAdClosesBeforeThePausePanel) {
    Platform::setActivity(std::make_shared<DesktopHost>());
    enterLevel();
    GameControllerScript& screen = *GameControllerScript::gameController.get();
    back();  // pauses, and the pause asks for an interstitial
    h.step();
    ASSERT_TRUE(shown("adsImg"));
    back();
    h.step();
    EXPECT_FALSE(shown("adsImg"));
    EXPECT_TRUE(screen.LevelPausePanel->activeSelf()) << "the ad was over the pause panel";
    back();
    EXPECT_FALSE(screen.LevelPausePanel->activeSelf());
}

}  // namespace
