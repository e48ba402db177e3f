/*
 * Checks the rule that one back press shows a toast and a second one within two seconds quits. The
 * fixture places presses on the game clock with backAt(), a recording host collects the toasts,
 * and the runtime's quit request is the outcome. The window is followed through repeated presses,
 * a scene change, a clock at zero and a missing host.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "frontend/QuitGame.h"
#include "game/bridge_recording_host.h"
#include "game/frontend_support.h"

using namespace engine;
using namespace frontend_support;
using testing_support::Harness;

namespace {

constexpr const char* kToast = "Press back again to exit/0";

class FrontendQuit : public ::testing::Test {
protected:
    void SetUp() override {
        resetRunState();
        registerGameIn("default");
        Platform::setActivity(host);
    }

    /// A back press at (about) game time `at`, then one frame for it to be seen.
    void backAt(float at) {
        // Times are absolute, so the wait is only the remainder: after a press at 1, asking for
        // 2.5 runs about 1.5 seconds more. Calls must therefore come in rising order.
        h.runFor(at - h.time());
        h.back();
        h.step();
    }

    Harness h;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(FrontendQuit, ASecondPressWithinTwoSecondsQuits) {
    h.loadScene("Menu");
    backAt(1.f);
    EXPECT_EQ(host->toasts, std::vector<std::string>{kToast});
    EXPECT_FALSE(h.rt().quitRequested());
    backAt(2.5f);
    EXPECT_TRUE(h.rt().quitRequested());
    EXPECT_EQ(h.log().count("Escape---------------"), 2);
}

TEST_F(FrontendQuit, ASecondPressAfterTheWindowShowsTheToastAgain) {
    h.loadScene("Menu");
    backAt(1.f);
    // 2.5 seconds after the first press, so too late to quit; the press at 4 comes half a second
    // after this one and counts.
    backAt(3.5f);
    EXPECT_FALSE(h.rt().quitRequested());
    EXPECT_EQ(host->toasts, (std::vector<std::string>{kToast, kToast}));
    backAt(4.f);
    EXPECT_TRUE(h.rt().quitRequested()) << "the second toast opened a new window";
}

TEST_F(FrontendQuit, PressesInConsecutiveFramesQuit) {
    h.loadScene("Menu");
    backAt(0.5f);
    h.back();
    h.step();
    EXPECT_TRUE(h.rt().quitRequested());
}

TEST_F(FrontendQuit, TheWatcherOfTheFirstSceneLivesOnAndKeepsItsWindow) {
    h.loadScene("Loading");
    h.step();
    QuitGame* first = QuitGame::Instance.get();
    ASSERT_NE(first, nullptr);
    // The press falls in the launch screen, which gives way to the menu at 3 seconds. Its window
    // runs to about 4.5, so it is still open when the menu appears.
    backAt(2.5f);
    h.runUntil([] { return SceneManager::activeScene() == "Menu"; }, 1.f);
    h.step();
    EXPECT_EQ(QuitGame::Instance.get(), first);
    int watchers = 0;
    // An object already destroyed can still be in the list, so it is left out of the count.
    for (const auto& o : h.rt().objects())
        if (!o->isDestroyed() && o->GetComponent<QuitGame>()) ++watchers;
    EXPECT_EQ(watchers, 1) << "the menu's own watcher removed itself";
    EXPECT_TRUE(first->fading);
    h.back();
    h.step();
    EXPECT_TRUE(h.rt().quitRequested()) << "the window opened in the launch screen still counts";
}

TEST_F(FrontendQuit, APressAtGameTimeZeroOpensNoWindow) {
    h.loadScene("Menu");
    h.rt().frame(0.f);  // the menu's Start, the clock still at 0
    h.back();
    h.rt().frame(0.f);
    EXPECT_EQ(host->toasts.size(), 1u);
    // Only half a second later, yet it brings a second toast instead of quitting: the press at
    // time 0 is treated as if there had been none.
    backAt(0.5f);
    EXPECT_FALSE(h.rt().quitRequested());
    EXPECT_EQ(host->toasts.size(), 2u);
}

TEST_F(FrontendQuit, WithoutAHostTheWindowStillWorks) {
    Platform::setActivity(nullptr);
    h.loadScene("Menu");
    backAt(1.f);
    EXPECT_FALSE(h.rt().quitRequested());
    backAt(1.5f);
    EXPECT_TRUE(h.rt().quitRequested());
}

TEST_F(FrontendQuit, TheToastSpeaksChineseOnAChineseDevice) {
    // SetUp has already registered the game in the default language, so this is done again before
    // the scene is loaded.
    resetRunState();
    registerGameIn("zh");
    Platform::setActivity(host);
    h.loadScene("Menu");
    backAt(1.f);
    EXPECT_EQ(host->toasts, std::vector<std::string>{"再按一次返回键退出游戏/0"});
}

}  // namespace
