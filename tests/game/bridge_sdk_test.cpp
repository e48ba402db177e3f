/*
 * Checks what GameSdkQuarn logs and sends to the host, using a RecordingHost whose list of calls
 * is compared in order. Calls travel from the game, directly or through an ADManager in a scene,
 * to the bridge and on to the current activity; answers come back as messages to the Sdk object
 * and are handled in the next frame. Several tests depend on the one-time start of the host, which
 * comes from an ADManager's start or from a five-second timer, whichever is first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/ADManager.h"
#include "bridge/GameSdkQuarn.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/bridge_recording_host.h"
#include "helpers/Harness.h"

using namespace engine;
using testing_support::Harness;
using Calls = std::vector<std::string>;

namespace {

class BridgeSdk : public testing::Test {
protected:
    // Installs only the activity. The bridge is left unmade, because the first test checks that no
    // Sdk object exists before it is used.
    BridgeSdk() { Platform::setActivity(host); }

    /// A scene holding only an ADManager.
    void loadAdScene(bool isStartBanner) {
        // The flag is captured by value because the registered builder outlives this call. It is
        // set while the scene is being built, before the manager's start acts on it.
        SceneManager::registerScene("AdScene", [isStartBanner] {
            GameObject::Create("Ads").AddComponent<ADManager>().isStartBanner = isStartBanner;
        });
        h.loadScene("AdScene");
    }

    Harness h;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(BridgeSdk, FirstShowBannerMakesSdkAndStartsTheHostFiveSecondsLater) {
    EXPECT_EQ(GameObject::Find("Sdk"), nullptr);
    GameSdkQuarn::instance().showBanner();

    GameObject* sdk = GameObject::Find("Sdk");
    ASSERT_NE(sdk, nullptr);
    EXPECT_TRUE(sdk->persistent());
    EXPECT_EQ(sdk->GetComponent<GameSdkQuarn>(), &GameSdkQuarn::instance());
    EXPECT_EQ(host->calls, Calls{"showBanner()"});

    // The two short runs bracket the five-second start: nothing new at 4.9 s, initSdk by 5.1 s.
    // The 20 s run after them shows that the timer does not repeat.
    h.runFor(4.9f);
    EXPECT_EQ(host->calls, Calls{"showBanner()"});
    h.runFor(0.2f);
    EXPECT_EQ(host->calls, (Calls{"showBanner()", "initSdk()"}));
    h.runFor(20);
    EXPECT_EQ(host->calls, (Calls{"showBanner()", "initSdk()"}));
    EXPECT_EQ(h.log().lines(), (Calls{"showBanner", "initGameSdk"}));
}

TEST(BridgeSdkStart, SceneStartAndTheTimedStartSendInitSdkOnce) {
    for (bool isStartBanner : {true, false}) {
        SCOPED_TRACE(isStartBanner);
        Harness h;  // a new run each time: no bridge yet
        auto host = std::make_shared<RecordingHost>();
        Platform::setActivity(host);
        SceneManager::registerScene("AdScene", [isStartBanner] {
            GameObject::Create("Ads").AddComponent<ADManager>().isStartBanner = isStartBanner;
        });
        h.loadScene("AdScene");
        h.step();
        const Calls atStart =
            isStartBanner ? Calls{"showBanner()", "initSdk()"} : Calls{"initSdk()"};
        EXPECT_EQ(host->calls, atStart);
        // Six seconds take the run past the timed start, which must find the host already started
        // and send nothing more.
        h.runFor(6);
        EXPECT_EQ(host->calls, atStart);
        EXPECT_EQ(h.log().count("initGameSdk"), 1);
    }
}

TEST_F(BridgeSdk, TheBridgeOutlivesSceneLoads) {
    GameSdkQuarn& bridge = GameSdkQuarn::instance();
    loadAdScene(false);
    h.step();
    loadAdScene(false);
    h.step();
    EXPECT_EQ(&GameSdkQuarn::instance(), &bridge);
    EXPECT_EQ(GameObject::Find("Sdk")->GetComponent<GameSdkQuarn>(), &bridge);
    // Two scenes each started an ADManager, yet initSdk went out once: the bridge remembers the
    // start across scene loads.
    EXPECT_EQ(host->calls, Calls{"initSdk()"});
}

// Both requests reach the host, but there is one slot for the pending action, and the second
// request overwrites the first.
TEST_F(BridgeSdk, OnlyTheLatestVideoActionRunsAndOnlyOnce) {
    int first = 0, second = 0;
    GameSdkQuarn::instance().showVideoAds("free", [&] { ++first; });
    GameSdkQuarn::instance().showVideoAds("free", [&] { ++second; });
    EXPECT_EQ(host->calls, (Calls{"showRewardVideo()", "showRewardVideo()"}));
    EXPECT_EQ(h.log().count("观看视频插页广告free"), 2);

    Platform::sendMessage("Sdk", "SdkCallVideoSuccess");
    EXPECT_EQ(second, 0) << "host messages wait for the next frame";
    h.step();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // The action was used up by the first success, so this one is logged and runs nothing.
    Platform::sendMessage("Sdk", "SdkCallVideoSuccess");
    h.step();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(h.log().count("观看成功!!!!!"), 2);
}

TEST_F(BridgeSdk, AnUnknownCallbackIsLoggedAndChangesNothing) {
    int rewards = 0;
    GameSdkQuarn::instance().showVideoAds("free", [&] { ++rewards; });
    // The bridge has no callback of this name. The message must not use up the pending action,
    // which the real success below still needs.
    Platform::sendMessage("Sdk", "SdkCallVideoFailed");
    h.step();
    EXPECT_TRUE(h.log().contains("SdkCallVideoFailed"));
    EXPECT_EQ(rewards, 0);
    Platform::sendMessage("Sdk", "SdkCallVideoSuccess");
    h.step();
    EXPECT_EQ(rewards, 1) << "the pending action survived the unknown message";
}

TEST_F(BridgeSdk, PauseResumeAndShareCallbacksOnlyLog) {
    int rewards = 0;
    // Leaves a video action pending, so that a callback which wrongly ran it would show in the
    // reward count.
    GameSdkQuarn::instance().showVideoAds("free", [&] { ++rewards; });
    loadAdScene(false);
    h.step();
    const struct {
        const char* message;
        const char* line;
    } callbacks[] = {
        {"SdkCallPauseGame", "SDK 调用暂停游戏!!!!!"},
        {"SdkCallResumeGame", "SDK 调用继续游戏!!!!!"},
        {"SdkCallShareSuccess", "分享成功!!!!!"},
        {"SdkCallShareFail", "分享失败!!!!!"},
    };
    for (const auto& c : callbacks) {
        Platform::sendMessage("Sdk", c.message);
        // Taken before the frame: a pause that stopped the clock would show both in the time scale
        // and in a time that stands still.
        const float before = Time::time();
        h.step();
        EXPECT_EQ(h.log().count(c.line), 1) << c.message;
        EXPECT_EQ(Time::timeScale(), 1.f) << c.message;
        EXPECT_GT(Time::time(), before);
        ASSERT_NE(GameObject::Find("Ads"), nullptr) << c.message << " left the scene alone";
        EXPECT_TRUE(GameObject::Find("Ads")->GetComponent<ADManager>()->isActiveAndEnabled());
    }
    EXPECT_EQ(rewards, 0);
    // The one video request and the start of the host are all that was sent; the four callbacks
    // add no call.
    EXPECT_EQ(host->calls, (Calls{"showRewardVideo()", "initSdk()"}));
}

TEST_F(BridgeSdk, EveryOperationLogsThenCallsTheHost) {
    GameSdkQuarn& sdk = GameSdkQuarn::instance();
    // The order of the last two rows matters: the first initGameSdk starts the host, and the
    // second finds it started and does nothing. No frame runs between the rows, so the timed start
    // cannot slip in a line or a call of its own.
    const struct {
        std::function<void()> operation;
        const char* line;  ///< nullptr: logs nothing
        const char* call;  ///< nullptr: no host call
    } cases[] = {
        {[&] { sdk.showBanner(); }, "showBanner", "showBanner()"},
        {[&] { sdk.hideBanner(); }, "hideBanner", "hideBanner()"},
        {[&] { sdk.showInterstitial(0); }, "显示插页广告", "showInterstitial(0)"},
        {[&] { sdk.showVideoAds("free", [] {}); }, "观看视频插页广告free", "showRewardVideo()"},
        {[&] { sdk.openRank(); }, "游戏排行榜", "openRank()"},
        {[&] { sdk.openReteGame(); }, "游戏评价", "openReteGame()"},
        {[&] { sdk.openMoreGames(); }, "更多游戏", "openMoreGames()"},
        {[&] { sdk.submitScoreToRank(3, 4200); }, "提交数据到游戏排行榜 分数:4200",
         "submitScoreToRank(3, 4200)"},
        {[&] { sdk.showGameMessage("你好"); }, "提示信息:你好", "showToastMsg(\"你好\")"},
        {[&] { sdk.setBannerAlignType(BannerAlignType::bannerAlignTopRight); }, nullptr,
         "setBannerAlignType(5)"},
        {[&] { sdk.setBannerFull(true); }, "设置横幅全屏", nullptr},
        {[&] { sdk.setBannerFull(false); }, "取消横幅全屏", nullptr},
        {[&] { sdk.openPrivacyUrl(); }, "打开隐私政策", nullptr},
        {[&] { sdk.openGameMenu(); }, "打开游戏菜单", nullptr},
        {[&] { sdk.openShareGame(); }, "打开分享游戏", nullptr},
        {[&] { sdk.showGameAlert("msg"); }, "弹窗提示信息", nullptr},
        {[&] { sdk.initGameSdk(); }, "initGameSdk", "initSdk()"},
        {[&] { sdk.initGameSdk(); }, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // A new capture and a cleared call list for each row, so that a row is compared only with
        // what it caused itself.
        engine::LogCapture log;
        host->calls.clear();
        c.operation();
        // A null entry becomes an empty list here, because a std::string must not be built from a
        // null pointer.
        EXPECT_EQ(log.lines(), c.line ? Calls{c.line} : Calls{}) << (c.call ? c.call : "");
        EXPECT_EQ(host->calls, c.call ? Calls{c.call} : Calls{}) << (c.line ? c.line : "");
    }
    EXPECT_FALSE(sdk.deviceIsIphoneX());
}

TEST_F(BridgeSdk, ADManagerOperationsMakeOneCallEach) {
    loadAdScene(false);
    h.step();
    ADManager& ads = *GameObject::Find("Ads")->GetComponent<ADManager>();
    const struct {
        const char* method;
        const char* call;
    } cases[] = {{"ShowBanner", "showBanner()"},  {"HideBanner", "hideBanner()"},
                 {"GameRank", "openRank()"},      {"ReteGame", "openReteGame()"},
                 {"MoreGame", "openMoreGames()"}, {"ShowInterADS", "showInterstitial(0)"},
                 {"OpenPrivacy", nullptr},        {"ShowMenu", nullptr}};
    // Methods are called by name, so a renamed one fails here at run time and not at compile time.
    // Rows with a null call must still name an existing method, but the host hears nothing from
    // them.
    for (const auto& c : cases) {
        // In the first pass this also drops the initSdk call that the scene's start sent.
        host->calls.clear();
        ASSERT_TRUE(ads.callMethod(c.method)) << c.method;
        EXPECT_EQ(host->calls, c.call ? Calls{c.call} : Calls{}) << c.method;
    }
}

TEST_F(BridgeSdk, WithoutAHostEveryOperationOnlyLogs) {
    Platform::setActivity(nullptr);
    int rewards = 0;
    GameSdkQuarn::instance().showBanner();
    GameSdkQuarn::instance().showVideoAds("free", [&] { ++rewards; });
    // Long enough for the timed start, which logs its line even with no host to receive the call.
    h.runFor(6);
    EXPECT_EQ(h.log().lines(), (Calls{"showBanner", "观看视频插页广告free", "initGameSdk"}));
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(BridgeSdk, CallsGoToTheActivityOfTheMomentEvenAfterItWasReplaced) {
    GameSdkQuarn::instance().showBanner();
    auto replacement = std::make_shared<RecordingHost>();
    Platform::setActivity(replacement);
    // Drops the fixture's own reference too, so a bridge that had kept the first activity would
    // now be calling an object that may be gone.
    host.reset();  // the first activity is gone
    GameSdkQuarn::instance().hideBanner();
    EXPECT_EQ(replacement->calls, Calls{"hideBanner()"});
    Platform::setActivity(nullptr);
    // With no activity the call is dropped, and the replaced host must not receive it either.
    GameSdkQuarn::instance().showBanner();
    EXPECT_EQ(replacement->calls, Calls{"hideBanner()"});
}

TEST_F(BridgeSdk, ABridgeWhoseObjectWasDestroyedIsReplaced) {
    GameSdkQuarn& first = GameSdkQuarn::instance();
    GameObject::Destroy(&first.gameObject());
    // The frame lets the destruction take effect. The reference first must not be used after this
    // point.
    h.step();
    GameSdkQuarn& second = GameSdkQuarn::instance();
    EXPECT_NE(GameObject::Find("Sdk"), nullptr);
    // The new bridge is looked up through its object and not compared with the old address, which
    // the allocator may hand out again.
    EXPECT_EQ(GameObject::Find("Sdk")->GetComponent<GameSdkQuarn>(), &second);
}

TEST_F(BridgeSdk, TabletAspectUsesTheSinglePrecisionRatio) {
    const struct {
        int w, h;
        bool ipad;
    } cases[] = {
        {2048, 1536, true},
        {1536, 2048, true},
        {1920, 1080, false},
        {1280, 1024, false},
        {1283, 1000, false},
        {1284, 1000, true},
        {1383, 1000, true},
        {1384, 1000, false},
        // 77/60 and 83/60 sit on the bounds in double precision; as floats the ratio falls just
        // below each, so the upper one counts as a tablet and the lower one does not.
        {1540, 1200, false},
        {1660, 1200, true},
        {1200, 1660, true},
        {0, 0, false},
        {1024, 1024, false},
    };
    for (const auto& c : cases) {
        // The same bridge serves all rows, so the answer has to follow the screen size of the
        // moment and not one stored earlier.
        h.rt().setScreenSize(c.w, c.h);
        EXPECT_EQ(GameSdkQuarn::instance().deviceIsIpad(), c.ipad) << c.w << " x " << c.h;
    }
}

}  // namespace
