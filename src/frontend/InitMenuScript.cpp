/*
 * Runs the menu scene: it switches panels, fills the level map and cue shop from the saved
 * progress, and passes the chosen cue, table, level and lives to the match through
 * GlobalGameHandler. Awake publishes the instance and shows the loading panel, then Start restores
 * the saved state and shows the main panel. A level press stores the match's values, hides the map
 * and leaves the rest to a timed coroutine. Purchases and cue choices go through SavedProgress,
 * and the labels are refreshed after them.
 */
#include "frontend/InitMenuScript.h"

#include <string>

#include "bridge/GameSdkQuarn.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "frontend/QuitGame.h"
#include "frontend/loadingMainMenu.h"
#include "localization/Localization.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "progress/SavedProgress.h"

using namespace engine;

namespace {

// The table keys of the shop's select labels.
constexpr const char* kSelect = "Select";
constexpr const char* kSelected = "Selected";

constexpr int kMenuTable = 2;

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

// The reference is to the live menu's own vector or to the static copy. The first goes away with
// the menu, so do not hold it across a scene change.
const std::vector<int>& InitMenuScript::livesTable() {
    if (const InitMenuScript* menu = instance.get()) return menu->Remaining_Lifes;
    return keptLives_;
}

// Clears both places livesTable reads, so it gives an empty table until a menu wakes or is
// destroyed.
void InitMenuScript::forgetMenu() {
    instance = nullptr;
    keptLives_.clear();
}

void InitMenuScript::Awake() {
    instance = this;
    setActive(LoadingPanel, true);
}

// The static copy outlives the component and replaces the one an earlier menu left.
void InitMenuScript::OnDestroy() { keptLives_ = Remaining_Lifes; }

void InitMenuScript::Start() {
    // sceneBack is static and can outlive this menu, so it captures a handle instead of `this`.
    // Once the menu is gone the handle gives null and the press is not taken.
    QuitGame::sceneBack = [self = Ref<InitMenuScript>(this)] {
        InitMenuScript* menu = self.get();
        return menu && menu->goBack();
    };
    // Must come before prepareShop, which marks the selected label from CueNumber.
    GlobalGameHandler::CueNumber = savedCue();
    GlobalGameHandler::TableNumber = kMenuTable;
    const int opened = SavedProgress::levels();
    Log::print(opened);
    openLevels(opened);
    setActive(MenuPanel, true);
    setActive(LevelSelectionPanel, false);
    prepareShop();
    showCoins();
    // Comes last because it replaces the panel state set above: after a finished level the map
    // opens in place of the main panel.
    if (GlobalGameHandler::nextlevel) OnPlayButton();
}

void InitMenuScript::openLevels(int count) {
    // Opens entries 0 to count - 1, so a count of 3 opens 0, 1 and 2. A count beyond the map stops
    // at its last entry.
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
    // A level outside the table leaves RemaningLifes as it was instead of reading past the end.
    if (levelNumber >= 0 && levelNumber < static_cast<int>(Remaining_Lifes.size()))
        GlobalGameHandler::RemaningLifes = Remaining_Lifes[levelNumber];
    else
        Log::print("InitMenuScript: no lives entry for level ", levelNumber, "; lives kept at ",
                   GlobalGameHandler::RemaningLifes);
    StartCoroutine(loadingSequence());
}

// The waits add up to three seconds. The loader is looked up only after them, so if there is none
// by then, no fade starts.
Coroutine InitMenuScript::loadingSequence() {
    co_await WaitForSeconds{1.f};
    co_await WaitForSeconds{2.f};
    if (loadingMainMenu* loader = loadingMainMenu::Instance.get()) loader->fadeAnim();
}

// One press undoes one layer, tried in this order: the last active entry of `windows`, the
// more-games drawer, then the map or the shop.
bool InitMenuScript::goBack() {
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        if (activeSelf(*window)) {
            setActive(*window, false);
            return true;
        }
    // OnMoreGameOn is a toggle, so with `more` set this call can only close the drawer.
    if (more) {
        OnMoreGameOn();
        return true;
    }
    if (activeSelf(LevelSelectionPanel) || activeSelf(cueShopPanel)) {
        // OnBackButtonPres does not touch the shop panel, so it is hidden here.
        setActive(cueShopPanel, false);
        OnBackButtonPres();
        return true;
    }
    // Once a level is chosen only the loading panel shows: the press has nothing to leave.
    return !activeSelf(MenuPanel);
}

void InitMenuScript::OnLockedLevel() {
    QuitGame::ShowAndroidToastMessage(Localization::Get("LevelLocked"));
}

void InitMenuScript::restartMenu() {
    // The map would open on its own after a finished level, on a store that has none.
    GlobalGameHandler::nextlevel = false;
    SceneManager::LoadScene("Menu");
}

void InitMenuScript::OnBackButtonPres() {
    setActive(MenuPanel, true);
    setActive(LevelSelectionPanel, false);
}

// Only clears the way for the shop: cueShopPanel itself is not switched here.
void InitMenuScript::OnCueSelectionButton() {
    setActive(MenuPanel, false);
    setActive(LevelSelectionPanel, false);
}

void InitMenuScript::OnMoreGameOn() {
    // The flag flips even when no animator is set, and goBack relies on the flag alone.
    more = !more;
    if (MoreGames) MoreGames->Play(more ? "moreGame Anim" : "more game off");
}

void InitMenuScript::OnQuit() { Platform::quit(); }

void InitMenuScript::cangeVOlume(float volume) { AudioListener::setVolume(volume); }

void InitMenuScript::prepareShop() {
    // The position in Buybutton is the cue index, so an owned cue loses its own buy button.
    for (int i = 0; i < static_cast<int>(Buybutton.size()); ++i)
        if (SavedProgress::cueOwned(i)) setActive(Buybutton[i], false);
    markSelected(GlobalGameHandler::CueNumber);
}

// Rewrites each label, so callers need not know the previous choice. An index outside the list
// leaves them all on the plain select text.
void InitMenuScript::markSelected(int cueIndex) {
    for (int i = 0; i < static_cast<int>(selectText.size()); ++i)
        if (Text* label = selectText[i].get())
            label->text = Localization::Get(i == cueIndex ? kSelected : kSelect);
}

// Changes the running value, the store and the labels together so that they agree.
void InitMenuScript::selectCue(int cueIndex) {
    GlobalGameHandler::CueNumber = cueIndex;
    SavedProgress::selectCue(cueIndex);
    markSelected(cueIndex);
}

int InitMenuScript::savedCue() const {
    const int cue = SavedProgress::selectedCue();
    // The free cue is accepted before the checks below, so it needs neither a price entry nor an
    // ownership record.
    if (cue == SavedProgress::kFreeCue) return cue;
    // The range is tested first, so cueOwned is asked only about cues that have a price entry.
    // With 4 prices, a saved 4 or -1 falls back to the free cue.
    if (cue < 0 || cue >= static_cast<int>(CuePrice.size()) || !SavedProgress::cueOwned(cue)) {
        Log::print("InitMenuScript: the saved cue ", cue, " is not an owned cue; cue ",
                   SavedProgress::kFreeCue, " is used");
        return SavedProgress::kFreeCue;
    }
    return cue;
}

void InitMenuScript::CueBuy(int cueIndex) {
    if (cueIndex < 0 || cueIndex >= static_cast<int>(CuePrice.size())) {
        Log::print("InitMenuScript: no price for cue ", cueIndex, "; nothing bought");
        return;
    }
    // A false result is shown to the player as too few coins, and the buy button and coin label
    // stay as they are.
    if (!SavedProgress::buyCue(cueIndex, CuePrice[cueIndex])) {
        Log::line("金币不足！");
        setActive(noCoinPanle, true);
        return;
    }
    // Buybutton may be shorter than CuePrice, so the index is checked against it separately.
    if (cueIndex < static_cast<int>(Buybutton.size())) setActive(Buybutton[cueIndex], false);
    showCoins();
}

void InitMenuScript::showCoins() {
    if (CoinsText) CoinsText->text = std::to_string(SavedProgress::coins());
}

void InitMenuScript::ShowMoreCoin() { setActive(moreCoinPanle, true); }
void InitMenuScript::HideMoreCoin() { setActive(moreCoinPanle, false); }
