/*
 * Drives GameSdkQuarn with a DesktopHost as the current activity and checks the banner,
 * interstitial, video and toast objects that appear in the scene. A call goes from the bridge to
 * the activity, and its effect is read back through GameObject::Find, the captured log and
 * simulated clicks. The fixture installs the host before any test body runs, and the tests move
 * time on through the harness. The last test leaves the fixture out and checks which activity
 * registerGame installs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "bridge/DesktopHost.h"
#include "bridge/GameSdkQuarn.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiInput.h"
#include "game/frontend_support.h"
#include "helpers/Harness.h"
#include "localization/Languages.h"
#include "localization/Localization.h"
#include "scenes/GameSetup.h"

using namespace engine;
using testing_support::Harness;

namespace {

class BridgeDesktopHost : public testing::Test {
protected:
    // The members are built before this body runs, so the harness is up when the host is
    // installed. The bare sdk() call makes the bridge exist before the test starts.
    BridgeDesktopHost() {
        Platform::setActivity(host);
        sdk();
    }
    static GameSdkQuarn& sdk() { return GameSdkQuarn::instance(); }
    // Presses and releases at the centre of the object's screen rectangle, with a frame after each
    // so that the interface sees two separate states. ASSERT_NE returns only from this helper: the
    // test is marked failed, but its body goes on.
    void click(const char* name) {
        GameObject* g = GameObject::Find(name);
        ASSERT_NE(g, nullptr) << name;
        const Rect r = g->GetComponent<RectTransform>()->screenRect();
        const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        h.press(centre);
        h.step();
        h.release(centre);
        h.step();
    }

    Harness h;
    std::shared_ptr<DesktopHost> host = std::make_shared<DesktopHost>();
};

TEST_F(BridgeDesktopHost, BannerAndInterstitialAreTheSimulatorsOwn) {
    sdk().showBanner();
    ASSERT_NE(GameObject::Find("bannerImg"), nullptr);
    // Screen y grows upwards: a banner 50 high at the top of a 720 high screen starts at 720 - 50
    // = 670.
    sdk().setBannerAlignType(BannerAlignType::bannerAlignTopMiddle);
    EXPECT_FLOAT_EQ(GameObject::Find("bannerImg")->GetComponent<RectTransform>()->screenRect().y,
                    670);
    sdk().hideBanner();
    EXPECT_EQ(GameObject::Find("bannerImg"), nullptr);

    sdk().showInterstitial(0);
    ASSERT_NE(GameObject::Find("adsImg"), nullptr);
    click("adsCloseBtn");
    EXPECT_EQ(GameObject::Find("adsImg"), nullptr);
}

TEST_F(BridgeDesktopHost, AVideoWatchedToTheEndRewardsOnce) {
    int rewards = 0;
    sdk().showVideoAds("free", [&] { ++rewards; });
    ASSERT_NE(GameObject::Find("videoImg"), nullptr);
    // Stops a tenth of a second short of the end; the 0.2 s run below then crosses it.
    h.runFor(SimulatedVideo::kSeconds - 0.1f);
    EXPECT_EQ(rewards, 0);
    EXPECT_NE(GameObject::Find("videoImg"), nullptr);
    h.runFor(0.2f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(GameObject::Find("videoImg"), nullptr);
    EXPECT_EQ(h.log().count("观看成功!!!!!"), 1);
    h.runFor(SimulatedVideo::kSeconds * 2);
    EXPECT_EQ(rewards, 1);
}

TEST_F(BridgeDesktopHost, AVideoClosedEarlyGrantsNothing) {
    int rewards = 0;
    // The language is fixed before the video opens, because the countdown is compared with Chinese
    // text.
    Languages::isInitLanguages = true;
    Localization::setLanguage("ChineseSimplified");
    sdk().showVideoAds("free", [&] { ++rewards; });
    h.runFor(1);
    const Text& countdown = *GameObject::Find("videoCountdown")->GetComponent<Text>();
    EXPECT_EQ(countdown.text, "4 秒后获得奖励");
    frontend_support::resetRunState();
    click("videoCloseBtn");
    EXPECT_EQ(GameObject::Find("videoImg"), nullptr);
    // Runs well past the moment the closed video would have ended, so a timer that outlived the
    // close would show up as a reward.
    h.runFor(SimulatedVideo::kSeconds * 2);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(h.log().count("观看成功!!!!!"), 0);

    // Adds 10 instead of 1 so that the total tells the actions apart: 11 would mean the closed
    // video's action had run as well.
    sdk().showVideoAds("free", [&] { rewards += 10; });
    h.runFor(SimulatedVideo::kSeconds + 0.1f);
    EXPECT_EQ(rewards, 10) << "a later video still works";
}

TEST_F(BridgeDesktopHost, ToastsShowForAMomentAndReplaceEachOther) {
    sdk().showGameMessage("first");
    sdk().showGameMessage("金币不足");
    h.step();
    const auto toasts = GameObject::Find("SdkTestCanvas")->transform().childCount();
    EXPECT_EQ(toasts, 1);
    ASSERT_NE(GameObject::Find("toastText"), nullptr);
    EXPECT_EQ(GameObject::Find("toastText")->GetComponent<Text>()->text, "金币不足");
    const Rect r = GameObject::Find("toastMsg")->GetComponent<RectTransform>()->screenRect();
    EXPECT_FALSE(UiInput::over({r.x + r.w / 2, r.y + r.h / 2}))
        << "a toast never takes the pointer";
    h.runFor(SimulatedToast::kShortSeconds + 0.1f);
    EXPECT_EQ(GameObject::Find("toastMsg"), nullptr);

    // The way the exit toast is shown: a task on the interface thread.
    Platform::currentActivity()->runOnUiThread(
        [] { Platform::currentActivity()->showToast("再按一次退出", 1); });
    h.runFor(SimulatedToast::kShortSeconds + 0.1f);
    EXPECT_NE(GameObject::Find("toastMsg"), nullptr) << "the long length lasts longer";
    // Together with the run above this makes kLongSeconds + 0.1, just past the long length.
    h.runFor(SimulatedToast::kLongSeconds - SimulatedToast::kShortSeconds);
    EXPECT_EQ(GameObject::Find("toastMsg"), nullptr);
}

TEST_F(BridgeDesktopHost, BadArgumentsAndUnknownCallsAreLoggedAndIgnored) {
    // These go straight to the host, since the bridge's typed methods could not send a string for
    // the interstitial's number or leave out the toast's text.
    host->call("showInterstitial", {std::string("zero")});
    host->call("showToastMsg", {});
    host->call("deleteEverything", {});
    h.step();
    EXPECT_EQ(GameObject::Find("adsImg"), nullptr);
    EXPECT_EQ(GameObject::Find("toastMsg"), nullptr);
    EXPECT_TRUE(h.log().contains("desktop host: showInterstitial called with wrong arguments"));
    EXPECT_TRUE(h.log().contains("desktop host: unknown call deleteEverything"));
}

TEST(BridgeDesktopHostSetup, TheGameInstallsTheStandInUnlessAdsAreOff) {
    for (bool noAds : {false, true}) {
        // The second pass expects no activity at all, so nothing from the first may be left over;
        // each pass has a harness of its own.
        Harness h;
        LaunchOptions options;
        options.noAds = noAds;
        registerGame(options);
        EXPECT_EQ(dynamic_cast<DesktopHost*>(Platform::currentActivity()) != nullptr, !noAds);
        EXPECT_EQ(Platform::currentActivity() != nullptr, !noAds);
    }
}

}  // namespace
