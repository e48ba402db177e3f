#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/time/Coroutine.h"

/// Banner alignment of the native host's ads.
enum class BannerAlignType {
    bannerAlignBottomMiddle = 0,
    bannerAlignBottomLeft = 1,
    bannerAlignBottomRight = 2,
    bannerAlignTopMiddle = 3,
    bannerAlignTopLeft = 4,
    bannerAlignTopRight = 5,
};

/// The one bridge to the native host (ads, ranking, rating, more games, toasts), on the
/// persistent scene object "Sdk". Host calls go out by name; the host's callbacks come back
/// as messages to "Sdk".
class GameSdkQuarn : public engine::Behaviour {
public:
    /// The scene object the native host's callbacks are sent to.
    static constexpr const char* kObjectName = "Sdk";

    GameSdkQuarn();

    /// The live bridge; creates "Sdk" (kept across scene loads) when there is none.
    static GameSdkQuarn& instance();

    void Awake() override;
    void OnDestroy() override;

    void initGameSdk();
    void showBanner();
    void hideBanner();
    void showInterstitial(int randomNum);
    /// Requests a rewarded video; `callback` runs once when the host reports it watched.
    void showVideoAds(const std::string& key, std::function<void()> callback);
    void openRank();
    void openReteGame();
    void openMoreGames();
    void submitScoreToRank(int rankId, int score);
    void showGameMessage(const std::string& msg);
    void setBannerAlignType(BannerAlignType alignType);
    void setBannerFull(bool isFull);
    void openPrivacyUrl();
    void openGameMenu();
    void openShareGame();
    void showGameAlert(const std::string& msg);

    bool deviceIsIpad() const;
    bool deviceIsIphoneX() const { return false; }

    /// Whether `message` names one of the host callbacks below: the only messages the native
    /// host may send to "Sdk".
    static bool offersCallback(std::string_view message);

    // Host callbacks (reached by message name: SdkCallVideoSuccess, ...).
    void VideoSuccess();
    void PauseGame();
    void ResumeGame();
    void ShareSuccess();
    void ShareFail();

private:
    /// Waits `seconds` of game time, then sends "initSdk" unless it has gone out already.
    engine::Coroutine initSequence(float seconds);
    void callHost(const std::string& method, const std::vector<engine::BoxedArg>& args = {});

    static engine::Ref<GameSdkQuarn> _instance;
    bool _isInitSdk = false;
    std::function<void()> _videoCallback;
};
