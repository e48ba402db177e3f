#include "bridge/GameSdkQuarn.h"

#include <string>
#include <utility>

#include "bridge/hostMessages.h"
#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"

using engine::Log;

engine::Ref<GameSdkQuarn> GameSdkQuarn::_instance;

namespace {

struct HostCallback {
    const char* message;
    void (GameSdkQuarn::*run)();
};

constexpr HostCallback kHostCallbacks[] = {
    {"SdkCallVideoSuccess", &GameSdkQuarn::VideoSuccess},
    {"SdkCallPauseGame", &GameSdkQuarn::PauseGame},
    {"SdkCallResumeGame", &GameSdkQuarn::ResumeGame},
    {"SdkCallShareSuccess", &GameSdkQuarn::ShareSuccess},
    {"SdkCallShareFail", &GameSdkQuarn::ShareFail},
};

}  // namespace

GameSdkQuarn::GameSdkQuarn() {
    for (const HostCallback& callback : kHostCallbacks)
        registerMethod(callback.message, callback.run);
}

bool GameSdkQuarn::offersCallback(std::string_view message) {
    for (const HostCallback& callback : kHostCallbacks)
        if (message == callback.message) return true;
    return false;
}

GameSdkQuarn& GameSdkQuarn::instance() {
    if (GameSdkQuarn* live = _instance.get()) return *live;
    engine::GameObject& sdk = engine::GameObject::Create(kObjectName);
    engine::GameObject::DontDestroyOnLoad(sdk);
    // During a scene load Awake waits for the whole scene, so the accessor records the new
    // bridge itself: a second caller in the same load must find this one, not make another.
    GameSdkQuarn& bridge = sdk.AddComponent<GameSdkQuarn>();
    _instance = &bridge;
    return bridge;
}

void GameSdkQuarn::Awake() {
    _instance = this;
    // The host's callbacks are let in from now on (they come from its Java threads).
    hostMessages::openDoor(engine::Runtime::current(), this);
    StartCoroutine(initSequence(5.f));
}

void GameSdkQuarn::OnDestroy() { hostMessages::closeDoor(this); }

engine::Coroutine GameSdkQuarn::initSequence(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    initGameSdk();
}

void GameSdkQuarn::callHost(const std::string& method, const std::vector<engine::BoxedArg>& args) {
    // The activity is asked for at every call rather than kept from the bridge's creation:
    // the host may replace it during the run (a recreated activity does), and a kept one
    // would then point at an activity that is gone.
    if (engine::HostActivity* host = engine::Platform::currentActivity()) host->call(method, args);
}

void GameSdkQuarn::initGameSdk() {
    if (_isInitSdk) return;
    _isInitSdk = true;
    callHost("initSdk");
    Log::line("initGameSdk");
}

void GameSdkQuarn::showBanner() {
    Log::line("showBanner");
    callHost("showBanner");
}

void GameSdkQuarn::hideBanner() {
    Log::line("hideBanner");
    callHost("hideBanner");
}

void GameSdkQuarn::showInterstitial(int randomNum) {
    Log::line("显示插页广告");
    callHost("showInterstitial", {randomNum});
}

void GameSdkQuarn::showVideoAds(const std::string& key, std::function<void()> callback) {
    _videoCallback = std::move(callback);
    Log::print("观看视频插页广告", key);
    callHost("showRewardVideo");
}

void GameSdkQuarn::openRank() {
    Log::line("游戏排行榜");
    callHost("openRank");
}

void GameSdkQuarn::openReteGame() {
    Log::line("游戏评价");
    callHost("openReteGame");
}

void GameSdkQuarn::openMoreGames() {
    Log::line("更多游戏");
    callHost("openMoreGames");
}

void GameSdkQuarn::submitScoreToRank(int rankId, int score) {
    Log::print("提交数据到游戏排行榜 分数:", score);
    callHost("submitScoreToRank", {rankId, score});
}

void GameSdkQuarn::showGameMessage(const std::string& msg) {
    Log::print("提示信息:", msg);
    callHost("showToastMsg", {msg});
}

void GameSdkQuarn::setBannerAlignType(BannerAlignType alignType) {
    callHost("setBannerAlignType", {static_cast<int>(alignType)});
}

void GameSdkQuarn::setBannerFull(bool isFull) {
    Log::line(isFull ? "设置横幅全屏" : "取消横幅全屏");
}
void GameSdkQuarn::openPrivacyUrl() { Log::line("打开隐私政策"); }
void GameSdkQuarn::openGameMenu() { Log::line("打开游戏菜单"); }
void GameSdkQuarn::openShareGame() { Log::line("打开分享游戏"); }
void GameSdkQuarn::showGameAlert(const std::string&) { Log::line("弹窗提示信息"); }

bool GameSdkQuarn::deviceIsIpad() const {
    const int w = engine::Screen::width();
    const int h = engine::Screen::height();
    const int longSide = w > h ? w : h;
    const int shortSide = w > h ? h : w;
    if (shortSide <= 0) return false;
    // The ratio is taken in single precision and then compared with double bounds: a 4:3
    // screen gives 1.33333337f, well inside, and the bounds sit exactly where they always have.
    const float ratio = static_cast<float>(longSide) / static_cast<float>(shortSide);
    const double r = ratio;
    return r > 1.2833333333333332 && r < 1.3833333333333333;
}

void GameSdkQuarn::VideoSuccess() {
    Log::line("观看成功!!!!!");
    // Dropped before it runs, so a reward action that asks for another video keeps that one.
    if (auto reward = std::exchange(_videoCallback, nullptr)) reward();
}

void GameSdkQuarn::PauseGame() { Log::line("SDK 调用暂停游戏!!!!!"); }
void GameSdkQuarn::ResumeGame() { Log::line("SDK 调用继续游戏!!!!!"); }
void GameSdkQuarn::ShareSuccess() { Log::line("分享成功!!!!!"); }
void GameSdkQuarn::ShareFail() { Log::line("分享失败!!!!!"); }
