#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

class CueController;
class ShotPowerScript;

/// The controller of the game scene's screen: prepares the level's table, the lives, the
/// message bubble, the turn clocks, pause, and the level-complete and level-failed flows.
/// It runs before the rack builder (the scene's execution order), which reads `Positions`.
class GameControllerScript : public engine::Behaviour {
public:
    /// Registers the methods reached by name (GameControllerFlow.cpp): "hideBubble",
    /// "ballHideOn" and the button handlers.
    GameControllerScript();

    /// The shared instance, published in the second set-up step.
    static inline engine::Ref<GameControllerScript> gameController;

    std::vector<engine::Ref<engine::GameObject>> Positions;
    engine::Ref<engine::GameObject> White_Ball;
    engine::Ref<engine::GameObject> White_Ball_Pos;
    engine::Ref<engine::Image> imageClock1;
    engine::Ref<engine::Image> imageClock2;
    engine::Ref<engine::Animator> messageBubble;
    engine::Ref<engine::Text> messageBubbleText;
    engine::Ref<engine::GameObject> cueController;
    engine::Ref<CueController> cueControllerScript;
    engine::Ref<engine::GameObject> shotPowerObject;
    engine::Ref<ShotPowerScript> shotPowerScript;
    float messageTime = 0;
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    engine::Ref<engine::GameObject> levelComptext;
    engine::Ref<engine::GameObject> levelfailtxt;
    engine::Ref<engine::GameObject> poedBalsExtra;
    std::vector<engine::Ref<engine::GameObject>> tables;
    engine::Ref<engine::Text> RemainingLifeTxt;
    engine::Ref<engine::GameObject> LevelPausePanel;
    engine::Ref<engine::GameObject> targetLines;
    engine::Ref<engine::Animator> pausebtn;
    engine::Ref<engine::Animator> accuracy;
    engine::Ref<engine::Animator> ballpots;
    engine::Ref<engine::GameObject> heartBeating;
    engine::Ref<engine::GameObject> heartBroken;
    engine::Ref<engine::GameObject> tutorialtable;
    std::vector<std::shared_ptr<engine::Material>> line3Materials;
    engine::Ref<engine::GameObject> CustomAdPanel;
    engine::Ref<engine::GameObject> ballHide;
    /// The promoted app's store page (a setting of the scene).
    std::string customAdUrl;

    void Awake() override;
    void Start() override;
    void Update() override;

    void showMessage(const std::string& message);
    void hideBubble();
    void resetTimers(int currentTimer, bool showMessageBool);
    void stopSound();
    void hideAllControls();
    void ShowAllControls();
    /// Slides the pause button, the fine-aim strip and the potted-ball tube out and disarms
    /// the hide zone: a shot is released, the level is paused or over.
    void slideWidgetsOut();
    /// Slides the pause button, the fine-aim strip and the potted-ball tube back in.
    void slideWidgetsIn();
    void levelComplete();
    void levelFail();
    engine::Coroutine BallHideOn();
    void ballHideOn();
    void OnPaueBtnClic();
    void OnResumeBtnClic();
    void OnRestartClick();
    void OnNextBtnClick();
    void OnHomeBtnClick();
    void OnCustomAdLink();
    /// The back key in the level: closes the topmost panel (the cross-promotion panel, the
    /// pause panel as resume does), leaves a finished level as its Home button does, and
    /// otherwise pauses where the pause button would (not while a shot runs or the level
    /// fails). It takes every press: the game is never left from a level by the back key.
    bool goBack();
    /// The app went to the background: a match in play pauses as the pause button pauses it,
    /// but with no interstitial advert; a shot in play pauses once its balls have stopped and
    /// the controls are back. A paused or decided level stays as it is.
    void pauseInBackground();

private:
    engine::Coroutine showMessageWithDelay(std::string message, float delay);
    void showNow(const std::string& message);
    engine::Coroutine LevelCompeteCor();
    engine::Coroutine Levelfail();

    bool pauseAfterShot_ = false;
    bool levelDecided_ = false;
};
