#pragma once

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
    /// The most recently created menu controller, while its scene lasts.
    static inline engine::Ref<InitMenuScript> instance;
    /// The live menu's lives table, or the last one kept when a menu went: the match takes a
    /// level's lives from it after the menu scene is gone. Empty before the first menu.
    static const std::vector<int>& livesTable();
    /// Forgets the menus of the run: a match then keeps the lives it was given.
    static void forgetMenu();

    /// The lives the menu scene puts in `Remaining_Lifes`, one entry per level number: the
    /// first-run game, then levels 1 to 19 with fewer lives as they get harder. The figures
    /// follow the autoplayer's measured clear rates (`make difficulty`): the long table of
    /// levels 1, 6 and 7 costs the most misses a ball. A level started from the command line
    /// gets its entry too.
    static inline const std::vector<int> levelLives{5,  26, 24, 24, 24, 24, 24, 22, 14, 14,
                                                    14, 12, 11, 10, 9,  9,  8,  8,  8,  7};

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
    engine::Ref<engine::GameObject> cueShopPanel;  ///< opened by its own control's wiring

    /// The menu's windows (settings, coins, confirmations) in drawing order: a back press
    /// closes the last one open.
    std::vector<engine::Ref<engine::GameObject>> windows;

    InitMenuScript();
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnPlayButton();
    void OnLevelButton(int levelNumber);
    void OnBackButtonPres();
    void OnCueSelectionButton();
    void OnMoreGameOn();
    void OnQuit();
    void cangeVOlume(float volume);

    void selectCue(int cueIndex);
    void CueBuy(int cueIndex);
    void ShowMoreCoin();
    void HideMoreCoin();

    /// The back key in the menu: closes the topmost window or the more-games drawer, or leaves
    /// the level map or the shop for the main panel. False only on the main panel with nothing
    /// over it, where the back key may leave the game.
    bool goBack();
    /// A press on a level not open yet: a short toast says how to open it.
    void OnLockedLevel();
    /// After the saved progress was erased: the menu starts again on the fresh store.
    void restartMenu();

private:
    static inline std::vector<int> keptLives_;
    void openLevels(int count);
    void prepareShop();
    void markSelected(int cueIndex);
    /// The cue chosen in an earlier run, when it is still one the player owns.
    int savedCue() const;
    void showCoins();
    /// Waits out the loading panel, then starts the fade into the game scene.
    engine::Coroutine loadingSequence();
};
