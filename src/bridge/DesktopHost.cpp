/*
 * Serves the bridge's host calls on the desktop by matching the method name and acting on screen
 * or in the log. `call` checks arguments through `argument`, so a malformed call is logged and
 * dropped. The simulator, video and toast are held by `Ref`, and each is looked up again before
 * use because the scene may have destroyed it.
 */
#include "bridge/DesktopHost.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

/// Argument `i` of a host call when it holds a `T`; the call is logged and refused otherwise.
template <class T>
std::optional<T> argument(const std::string& method, const std::vector<BoxedArg>& args, size_t i) {
    // The held type must match exactly, as `get_if` converts nothing; a missing argument is
    // refused like a mistyped one.
    if (i < args.size())
        if (const T* value = std::get_if<T>(&args[i])) return *value;
    Log::print("desktop host: ", method, " called with wrong arguments; ignored");
    return std::nullopt;
}

}  // namespace

GameSdkTestUI& DesktopHost::simulator() {
    // Once the simulator is destroyed the reference reads as null, and the next call builds a new
    // one.
    if (GameSdkTestUI* live = simulator_.get()) return *live;
    GameObject& holder = GameObject::Create("SdkSimulator");
    GameObject::DontDestroyOnLoad(holder);
    GameSdkTestUI& ui = holder.AddComponent<GameSdkTestUI>();
    simulator_ = &ui;
    return ui;
}

void DesktopHost::call(const std::string& method, const std::vector<BoxedArg>& args) {
    if (method == "initSdk") {
        Log::line("desktop host: ads are simulated on screen");
    } else if (method == "showBanner") {
        simulator().testShowBanner();
    } else if (method == "hideBanner") {
        simulator().testHideBanner();
    } else if (method == "showInterstitial") {
        // Only the argument's presence and type matter here; its value is unused.
        if (argument<int>(method, args, 0)) simulator().testShowAds();
    } else if (method == "showRewardVideo") {
        // One video at a time: the bridge keeps only the latest reward action anyway.
        if (!video_) video_ = &SimulatedVideo::show(GameSdkTestUI::sdkTestCanvas());
    } else if (method == "setBannerAlignType") {
        if (auto align = argument<int>(method, args, 0))
            simulator().setBannerAlignType(static_cast<BannerAlignType>(*align));
    } else if (method == "showToastMsg") {
        if (auto text = argument<std::string>(method, args, 0)) showToast(*text, 0);
    } else if (method == "submitScoreToRank") {
        // Both arguments are read before either is tested, so two bad ones give two log lines.
        auto rankId = argument<int>(method, args, 0);
        auto score = argument<int>(method, args, 1);
        if (rankId && score)
            Log::print("desktop host: score ", *score, " for ranking ", *rankId, " not sent");
    } else if (method == "signIn") {
        Log::line("desktop host: no games service; the game signs in to its own server");
    } else if (method == "openRank" || method == "openReteGame" || method == "openMoreGames") {
        Log::print("desktop host: ", method, " has no desktop counterpart");
    } else {
        Log::print("desktop host: unknown call ", method, "; ignored");
    }
}

void DesktopHost::runOnUiThread(std::function<void()> task) {
    // Runs the task before returning, so a caller must not count on it being deferred; an empty
    // function is skipped.
    if (task) task();
}

void DesktopHost::showToast(const std::string& text, int length) {
    // A new toast replaces the one on screen rather than queueing behind it.
    GameObject::Destroy(toast_ ? &toast_->gameObject() : nullptr);
    toast_ = &SimulatedToast::show(GameSdkTestUI::sdkTestCanvas(), text, length);
}
