#include "scenes/GameSetup.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "frontend/InitMenuScript.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "scenes/GameScene.h"

using namespace engine;

namespace {

constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 19;

void buildLoadingScene() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 0, -10};
    auto& camera = cam.AddComponent<Camera>();
    camera.backgroundColor = Color::rgb255(12, 40, 28);
}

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

}  // namespace

void registerGame(const LaunchOptions&) {
    SceneManager::registerScene("Loading", buildLoadingScene);
    registerGameScene();
}

std::string startScene(const LaunchOptions& options) {
    if (options.level) chooseLevel(*options.level);
    if (!options.scene.empty()) return options.scene;
    if (!options.level) chooseLevel(kFirstLevel);  // straight into play until the menu exists
    return "GameScene";
}
