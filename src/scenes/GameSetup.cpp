#include "scenes/GameSetup.h"

#include <algorithm>
#include <memory>

#ifdef __ANDROID__
#include "bridge/android/androidStartup.h"
#else
#include "bridge/DesktopHost.h"
#endif
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "frontend/InitMenuScript.h"
#include "localization/deviceLanguage.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "online/OnlineSession.h"
#include "progress/SavedProgress.h"
#include "scenes/GameScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/MenuScene.h"
#include "scenes/SdkTestScene.h"
#include "scenes/fpsReadout.h"
#include "screen/OnlineMatch.h"

using namespace engine;

namespace {

constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 19;

/// A match agreed or opened while the game runs starts at once, on its level.
void startOnlineMatch(const OnlineMatch::Pending& match) {
    OnlineMatch::setPending(match);
    chooseLevel(match.level);
    SceneManager::LoadScene("GameScene");
}

/// An invitation agreed is a match the referee opens for its stake, with both stakes held:
/// both sides open it, the inviter first (it hears the answer first), and it starts when the
/// referee's match comes, as for "play someone".
void listenForMatches(online::OnlineClient& client) {
    OnlineMatch::holdMatchMessages(client);
    OnlineMatch::watchSessions(client, startOnlineMatch);
    client.invitations().onAgreed = [&client](const online::Invitations::Answer& a) {
        client.matchmaking().open(a.peer, a.stake, a.level > 0 ? a.level : kFirstLevel);
    };
    client.matchmaking().onMatch = [&client](const online::Matchmaking::Match& m) {
        startOnlineMatch({m.opponent, m.level, online::bareJid(m.breaker) == client.jid(), m.id,
                          m.stake, m.coins, m.opponentCoins});
    };
    client.matchmaking().onRecorded = [](const online::Matchmaking::Recorded& r) {
        OnlineMatch::showRecorded(r);
    };
}

}  // namespace

/// The level flags that choosing `level` on the level map sets. A level can only be chosen
/// there once the first-run game is over, so the first-run flag is settled too.
void chooseLevel(int level) {
    if (level < kFirstLevel || level > kLastLevel) {
        Log::print("--level ", level, ": levels run from ", kFirstLevel, " to ", kLastLevel,
                   "; playing level ", kFirstLevel);
        level = kFirstLevel;
    }
    GameManager::Instance().offlineMode = true;
    GameManager::Instance().roomOwner = true;
    GlobalGameHandler::levelNumer = level;
    GlobalGameHandler::TableNumber = level;
    GlobalGameHandler::RemaningLifes = InitMenuScript::levelLives[level];
    if (PlayerPrefs::GetInt("firsttime") == 0) PlayerPrefs::SetInt("firsttime", 1);
}

int highestOpenLevel() { return std::clamp(SavedProgress::levels(), kFirstLevel, kLastLevel); }

void registerGame(const LaunchOptions& options) {
    Platform::setSystemLanguage(deviceLanguage::forOption(options.language));
    registerLoadingScene();
    registerMenuScene();
    registerGameScene();
    registerSdkTestScene();
#ifdef __ANDROID__
    // The phone's activity is the host; the desktop's on-screen stand-in never serves there.
    androidStartup::installSdlHost();
#else
    if (!options.noAds) Platform::setActivity(std::make_shared<DesktopHost>());
#endif
    if (options.fps) showFpsReadout();
    SavedProgress::mendOutOfRangeValues();
    OnlineSession::onClientMade = listenForMatches;
}

std::string startScene(const LaunchOptions& options) {
    if (options.level) chooseLevel(*options.level);
    if (!options.scene.empty()) return options.scene;
    return options.level ? "GameScene" : "Loading";
}
