#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/time/Coroutine.h"
#include "engine/ui/UI.h"

/// The menu controller: main panel, level map, level choice, and the cue shop controls.
/// Every field is set in the menu scene.
class InitMenuScript : public engine::Behaviour {
public:
    /// The most recently created menu controller. Held shared so the match can still read
    /// its lives table after the menu scene is gone; only `Remaining_Lifes` is read then.
    static inline std::shared_ptr<InitMenuScript> instance;

    /// The lives the menu scene puts in `Remaining_Lifes`, one entry per level number: the
    /// first-run game, then levels 1 to 19 with fewer lives as they get harder. A level
    /// started from the command line gets its entry too.
    static inline const std::vector<int> levelLives{5,  20, 19, 18, 17, 16, 15, 14, 14, 13,
                                                    13, 12, 12, 11, 11, 10, 10, 9,  9,  8};
    /// The graphics quality chosen in the settings, kept for the run (0 low to 2 high).
    static inline int qualityLevel = 2;

    engine::Ref<engine::GameObject> MenuPanel;
    engine::Ref<engine::GameObject> LevelSelectionPanel;
    engine::Ref<engine::GameObject> LoadingPanel;  ///< shown as soon as the menu is created
    /// Lives granted per level number (index 0: the first-run game).
    std::vector<int> Remaining_Lifes;
    /// The level buttons in map order. Each has its picture, a first child hidden and a
    /// second child shown when it opens.
    std::vector<engine::Ref<engine::GameObject>> levels;
    engine::Ref<engine::Animator> MoreGames;  ///< the more-games drawer
    bool more = false;

    // The cue shop, indexed by cue index.
    std::vector<engine::Ref<engine::GameObject>> Buybutton;
    std::vector<engine::Ref<engine::Text>> selectText;
    std::vector<int> CuePrice;
    engine::Ref<engine::Text> CoinsText;
    engine::Ref<engine::GameObject> moreCoinPanle;
    engine::Ref<engine::GameObject> noCoinPanle;

    InitMenuScript();
    void Awake() override;
    void Start() override;

    void OnPlayButton();
    void OnLevelButton(int levelNumber);
    void OnBackButtonPres();
    void OnCueSelectionButton();
    void OnMoreGameOn();
    void OnQuit();
    void cangeVOlume(float volume);
    void setSettings(int qualityIndex);

    void selectCue(int cueIndex);
    void CueBuy(int cueIndex);
    void ShowMoreCoin();
    void HideMoreCoin();

private:
    void openLevels(int count);
    void prepareShop();
    void markSelected(int cueIndex);
    void showCoins();
    /// Waits out the loading panel, then starts the fade into the game scene.
    engine::Coroutine loadingSequence();
};
