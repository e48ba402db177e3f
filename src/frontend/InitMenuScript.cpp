#include "frontend/InitMenuScript.h"

#include <string>

#include "bridge/GameSdkQuarn.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "progress/SavedProgress.h"
#include "frontend/loadingMainMenu.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

namespace {

// The shop's own labels: the same texts in every language.
constexpr const char* kSelect = "选择";
constexpr const char* kSelected = "已选择";

constexpr int kMenuTable = 2;

void setActive(const Ref<GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

InitMenuScript::InitMenuScript() {
    registerMethod("OnPlayButton", &InitMenuScript::OnPlayButton);
    registerMethod("OnBackButtonPres", &InitMenuScript::OnBackButtonPres);
    registerMethod("OnCueSelectionButton", &InitMenuScript::OnCueSelectionButton);
    registerMethod("OnMoreGameOn", &InitMenuScript::OnMoreGameOn);
    registerMethod("OnQuit", &InitMenuScript::OnQuit);
    registerMethod("ShowMoreCoin", &InitMenuScript::ShowMoreCoin);
    registerMethod("HideMoreCoin", &InitMenuScript::HideMoreCoin);
}

void InitMenuScript::Awake() {
    instance = std::static_pointer_cast<InitMenuScript>(sharedFromThis());
    setActive(LoadingPanel, true);
}

void InitMenuScript::Start() {
    GlobalGameHandler::CueNumber = 0;
    GlobalGameHandler::TableNumber = kMenuTable;
    const int opened = SavedProgress::levels();
    Log::print(opened);
    openLevels(opened);
    setActive(MenuPanel, true);
    setActive(LevelSelectionPanel, false);
    prepareShop();
    showCoins();
    if (GlobalGameHandler::nextlevel) OnPlayButton();
}

void InitMenuScript::openLevels(int count) {
    for (int i = 0; i < count && i < static_cast<int>(levels.size()); ++i) {
        GameObject* entry = levels[i].get();
        if (!entry) continue;
        if (auto* picture = entry->GetComponent<Image>()) picture->setEnabled(true);
        if (GameObject* locked = entry->transform().child(0)) locked->SetActive(false);
        if (GameObject* open = entry->transform().child(1)) open->SetActive(true);
    }
}

void InitMenuScript::OnPlayButton() {
    if (!SavedProgress::firstTime()) {
        setActive(MenuPanel, false);
        setActive(LevelSelectionPanel, true);
        return;
    }
    // The very first game is the one-shot tutorial table: no level to choose yet.
    GameSdkQuarn::instance().hideBanner();
    SceneManager::LoadScene("GameScene");
}

void InitMenuScript::OnLevelButton(int levelNumber) {
    GameSdkQuarn::instance().hideBanner();
    GameManager::Instance().offlineMode = true;
    GameManager::Instance().roomOwner = true;
    GlobalGameHandler::levelNumer = levelNumber;
    GlobalGameHandler::TableNumber = levelNumber;
    setActive(LevelSelectionPanel, false);
    if (levelNumber >= 0 && levelNumber < static_cast<int>(Remaining_Lifes.size()))
        GlobalGameHandler::RemaningLifes = Remaining_Lifes[levelNumber];
    else
        Log::print("InitMenuScript: no lives entry for level ", levelNumber, "; lives kept at ",
                   GlobalGameHandler::RemaningLifes);
    StartCoroutine(loadingSequence());
}

Coroutine InitMenuScript::loadingSequence() {
    co_await WaitForSeconds{1.f};
    co_await WaitForSeconds{2.f};
    if (loadingMainMenu* loader = loadingMainMenu::Instance.get()) loader->fadeAnim();
}

void InitMenuScript::OnBackButtonPres() {
    setActive(MenuPanel, true);
    setActive(LevelSelectionPanel, false);
}

void InitMenuScript::OnCueSelectionButton() {
    setActive(MenuPanel, false);
    setActive(LevelSelectionPanel, false);
}

void InitMenuScript::OnMoreGameOn() {
    more = !more;
    if (MoreGames) MoreGames->Play(more ? "moreGame Anim" : "more game off");
}

void InitMenuScript::OnQuit() { Platform::quit(); }

void InitMenuScript::cangeVOlume(float volume) { AudioListener::setVolume(volume); }

void InitMenuScript::setSettings(int qualityIndex) { qualityLevel = qualityIndex; }

void InitMenuScript::prepareShop() {
    for (int i = 0; i < static_cast<int>(Buybutton.size()); ++i)
        if (SavedProgress::cueOwned(i)) setActive(Buybutton[i], false);
    markSelected(GlobalGameHandler::CueNumber);
}

void InitMenuScript::markSelected(int cueIndex) {
    for (int i = 0; i < static_cast<int>(selectText.size()); ++i)
        if (Text* label = selectText[i].get()) label->text = i == cueIndex ? kSelected : kSelect;
}

void InitMenuScript::selectCue(int cueIndex) {
    GlobalGameHandler::CueNumber = cueIndex;
    markSelected(cueIndex);
}

void InitMenuScript::CueBuy(int cueIndex) {
    if (cueIndex < 0 || cueIndex >= static_cast<int>(CuePrice.size())) {
        Log::print("InitMenuScript: no price for cue ", cueIndex, "; nothing bought");
        return;
    }
    if (!SavedProgress::buyCue(cueIndex, CuePrice[cueIndex])) {
        Log::line("金币不足！");
        setActive(noCoinPanle, true);
        return;
    }
    if (cueIndex < static_cast<int>(Buybutton.size())) setActive(Buybutton[cueIndex], false);
    showCoins();
}

void InitMenuScript::showCoins() {
    if (CoinsText) CoinsText->text = std::to_string(SavedProgress::coins());
}

void InitMenuScript::ShowMoreCoin() { setActive(moreCoinPanle, true); }
void InitMenuScript::HideMoreCoin() { setActive(moreCoinPanle, false); }
