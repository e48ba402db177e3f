/*
 * Lets a scene's controls reach the `GameSdkQuarn` bridge by method name. The constructor
 * registers each operation under its name, `Start` sets the services going, and the operations
 * forward to the one shared bridge, holding no state of their own.
 */
#include "bridge/ADManager.h"

#include "bridge/GameSdkQuarn.h"

ADManager::ADManager() {
    registerMethod("ShowBanner", &ADManager::ShowBanner);
    registerMethod("HideBanner", &ADManager::HideBanner);
    registerMethod("GameRank", &ADManager::GameRank);
    registerMethod("ReteGame", &ADManager::ReteGame);
    registerMethod("MoreGame", &ADManager::MoreGame);
    registerMethod("ShowInterADS", &ADManager::ShowInterADS);
    registerMethod("OpenPrivacy", &ADManager::OpenPrivacy);
    registerMethod("ShowMenu", &ADManager::ShowMenu);
}

void ADManager::Start() {
    if (isStartBanner) GameSdkQuarn::instance().showBanner();
    // Harmless to repeat in every scene: the bridge remembers the first call and returns early
    // from later ones, its own delayed one included.
    GameSdkQuarn::instance().initGameSdk();
}

void ADManager::ShowBanner() { GameSdkQuarn::instance().showBanner(); }
void ADManager::HideBanner() { GameSdkQuarn::instance().hideBanner(); }
void ADManager::GameRank() { GameSdkQuarn::instance().openRank(); }
void ADManager::ReteGame() { GameSdkQuarn::instance().openReteGame(); }
void ADManager::MoreGame() { GameSdkQuarn::instance().openMoreGames(); }
void ADManager::ShowInterADS() { GameSdkQuarn::instance().showInterstitial(0); }
void ADManager::OpenPrivacy() { GameSdkQuarn::instance().openPrivacyUrl(); }
void ADManager::ShowMenu() { GameSdkQuarn::instance().openGameMenu(); }
