#pragma once

#include "engine/app/LaunchOptions.h"
#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/resources/Resources.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "scenes/GameSetup.h"

namespace bench_scene {

constexpr float kFrame = 1.f / 60.f;

/// Loads the game scene on level 1 in `rt` as the level map starts it (offline, the first
/// run already played), headless and quiet, and runs the frames in which the power bar
/// slides in.
inline void startLevelOne(engine::Runtime& rt) {
    engine::Log::setEcho(false);
    engine::Resources::setFolder(CUSHION_RESOURCES_DIR);
    registerGame(engine::LaunchOptions{});
    GameManager::Instance().resetAllData();
    GameManager::Instance().offlineMode = GameManager::Instance().roomOwner = true;
    GlobalGameHandler::levelNumer = GlobalGameHandler::TableNumber = 1;
    GlobalGameHandler::RemaningLifes = 20;
    engine::PlayerPrefs::SetInt("firsttime", 1);
    rt.loadSceneNow("GameScene");
    for (int i = 0; i < 30; ++i) rt.frame(kFrame);
}

}  // namespace bench_scene
