#include "bridge/GameSdkQuarn.h"
#include "controls/ShotPowerScript.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderers.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "localization/Localization.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/StaticStrings.h"
#include "match/cuePicture.h"
#include "progress/SavedProgress.h"
#include "screen/GameControllerScript.h"
#include "screen/OnlineMatch.h"

using namespace engine;

namespace {

/// Two messages start at least this far apart; a shown one is hidden after the hold.
constexpr float kMessageWindow = 6.f;
constexpr float kBubbleHold = 5.f;
constexpr float kLevelCompleteDelay = 5.f;
constexpr float kLevelFailDelay = 0.5f;
constexpr float kHideZoneRearm = 1.6f;

void play(const Ref<Animator>& animator, const char* state) {
    if (Animator* a = animator.get()) a->Play(state);
}

}  // namespace

GameControllerScript::GameControllerScript() {
    registerMethod("hideBubble", &GameControllerScript::hideBubble);
    registerMethod("ballHideOn", &GameControllerScript::ballHideOn);
    registerMethod("OnPaueBtnClic", &GameControllerScript::OnPaueBtnClic);
    registerMethod("OnResumeBtnClic", &GameControllerScript::OnResumeBtnClic);
    registerMethod("OnRestartClick", &GameControllerScript::OnRestartClick);
    registerMethod("OnNextBtnClick", &GameControllerScript::OnNextBtnClick);
    registerMethod("OnHomeBtnClick", &GameControllerScript::OnHomeBtnClick);
    registerMethod("OnCustomAdLink", &GameControllerScript::OnCustomAdLink);
}

void GameControllerScript::showMessage(const std::string& message) {
    // There is no queue: a message waits only for the window of the last one shown.
    const float elapsed = Time::time() - messageTime;
    if (elapsed <= kMessageWindow) {
        StartCoroutine(showMessageWithDelay(message, kMessageWindow - elapsed));
        return;
    }
    showNow(message);
}

Coroutine GameControllerScript::showMessageWithDelay(std::string message, float delay) {
    co_await WaitForSeconds{delay};
    showNow(message);
}

void GameControllerScript::showNow(const std::string& message) {
    // The rules speak in fixed English messages; the player reads them in the chosen language.
    if (Text* text = messageBubbleText.get()) text->text = Localization::Get(message);
    play(messageBubble, "ShowBubble");
    Invoke("hideBubble", kBubbleHold);
    messageTime = Time::time();
}

void GameControllerScript::hideBubble() { play(messageBubble, "HideBubble"); }

void GameControllerScript::resetTimers(int currentTimer, bool showMessageBool) {
    stopSound();
    if (Image* clock = imageClock1.get()) clock->fillAmount = 1.f;
    if (Image* clock = imageClock2.get()) clock->fillAmount = 1.f;

    GameManager& gm = GameManager::Instance();
    if (gm.offlineMode) {
        if (showMessageBool)
            showMessage((currentTimer == 2 ? StaticStrings::offlineModePlayer2Name
                                           : StaticStrings::offlineModePlayer1Name) +
                        " turn");
    } else if (showMessageBool && currentTimer == 1) {
        showMessage("It's your turn");
    }
    gm.stopTimer = false;
}

void GameControllerScript::stopSound() {
    if (!audioSources.empty())
        if (AudioSource* clockSound = audioSources[0].get()) clockSound->Stop();
}

void GameControllerScript::slideWidgetsOut() {
    setActive(ballHide, false);
    play(pausebtn, "pausebtnAnim");
    play(accuracy, "accuracyAnim");
    play(ballpots, "ballpotOut");
}

void GameControllerScript::slideWidgetsIn() {
    play(pausebtn, "pausebtnanimOf");
    play(accuracy, "AccuracyBackAnim");
    play(ballpots, "ballpotIn");
}

void GameControllerScript::hideAllControls() {
    if (ShotPowerScript* bar = ShotPowerScript::instance.get()) {
        play(bar->anim, "ShotPowerAnimation");
        if (GameObject* drawnCue = bar->cueMain.get()) setCuePictureVisible(*drawnCue, false);
    }
    slideWidgetsOut();
    setActive(targetLines, false);
}

void GameControllerScript::ShowAllControls() {
    if (CueController* cc = cueControllerScript.get()) {
        setActive(cc->targetLine, true);
        if (GameObject* cue = cc->cue.get()) {
            const auto& balls = GameManager::Instance().balls;
            if (!balls.empty())
                if (GameObject* cueBall = balls[0].get()) {
                    const Vec3 to = cueBall->transform().position();
                    cue->transform().setPosition({to.x, to.y, cue->transform().position().z});
                }
            setCuePictureVisible(*cue, true);
        }
    }
    slideWidgetsIn();
    if (ShotPowerScript* bar = ShotPowerScript::instance.get()) play(bar->anim, "MakeVisible");
    setActive(targetLines, true);
}

void GameControllerScript::levelComplete() {
    levelDecided_ = true;
    // A rack cleared against a person ends on the match's own winner screen: it unlocks no
    // level and pays nothing here (the referee pays a staked match), and no advert or level
    // panel comes over the result.
    if (OnlineMatch::current()) return;
    GameSdkQuarn::instance().showInterstitial(0);
    GameSdkQuarn::instance().showBanner();
    // The first-run game ends on its own after its one shot, and records nothing.
    if (SavedProgress::firstTime()) return;
    if (!GlobalGameHandler::levelfail) StartCoroutine(LevelCompeteCor());
    // Progress is saved at once, whether or not the panel will follow.
    SavedProgress::completeLevel(GlobalGameHandler::levelNumer, GlobalGameHandler::RemaningLifes);
}

Coroutine GameControllerScript::LevelCompeteCor() {
    co_await WaitForSeconds{kLevelCompleteDelay};
    GameManager::Instance().resetAllData();
    setActive(levelComptext, true);
}

void GameControllerScript::levelFail() {
    levelDecided_ = true;
    // Lives out against a person: the winner screen tells it, with no restart to offer.
    if (OnlineMatch::current()) {
        GlobalGameHandler::levelfail = true;
        return;
    }
    GameSdkQuarn::instance().showInterstitial(0);
    GameSdkQuarn::instance().showBanner();
    GlobalGameHandler::levelfail = true;
    StartCoroutine(Levelfail());
}

Coroutine GameControllerScript::Levelfail() {
    co_await WaitForSeconds{kLevelFailDelay};
    GameManager::Instance().resetAllData();
    setActive(levelfailtxt, true);
    hideAllControls();
}

Coroutine GameControllerScript::BallHideOn() {
    co_await WaitForSeconds{kHideZoneRearm};
    setActive(ballHide, true);
}

void GameControllerScript::ballHideOn() { StartCoroutine(BallHideOn()); }

void GameControllerScript::OnPaueBtnClic() {
    setActive(LevelPausePanel, true);
    GameSdkQuarn::instance().showBanner();
    GameSdkQuarn::instance().showInterstitial(0);
    hideAllControls();
}

void GameControllerScript::OnResumeBtnClic() {
    GameSdkQuarn::instance().hideBanner();
    setActive(LevelPausePanel, false);
    ShowAllControls();
}

void GameControllerScript::OnRestartClick() {
    GameSdkQuarn::instance().hideBanner();
    GameManager::Instance().resetAllData();
    SceneManager::LoadScene("GameScene");
}

void GameControllerScript::OnNextBtnClick() {
    GameSdkQuarn::instance().hideBanner();
    GlobalGameHandler::nextlevel = true;
    GameManager::Instance().resetAllData();
    SceneManager::LoadScene("Menu");
}

void GameControllerScript::OnHomeBtnClick() {
    GameSdkQuarn::instance().showBanner();
    GameManager::Instance().resetAllData();
    SceneManager::LoadScene("Menu");
}

void GameControllerScript::OnCustomAdLink() { Platform::openURL(customAdUrl); }

void GameControllerScript::pauseInBackground() {
    if (levelDecided_ || activeSelf(LevelPausePanel)) return;
    // Pausing mid-shot would let a resume hand the cue over while the balls still roll.
    if (GlobalGameHandler::isShoot) {
        pauseAfterShot_ = true;
        return;
    }
    // The player did not ask to stop, so an advert is not the first thing they see back.
    setActive(LevelPausePanel, true);
    GameSdkQuarn::instance().showBanner();
    hideAllControls();
}

bool GameControllerScript::goBack() {
    if (activeSelf(CustomAdPanel)) {
        setActive(CustomAdPanel, false);
    } else if (activeSelf(levelfailtxt) || activeSelf(levelComptext)) {
        OnHomeBtnClick();
    } else if (activeSelf(LevelPausePanel)) {
        OnResumeBtnClic();
    } else if (!GlobalGameHandler::isShoot && !GlobalGameHandler::levelfail) {
        // While a shot runs the pause button is out of sight and the controls come back by
        // themselves; resuming then would hand the cue over while the balls still roll.
        OnPaueBtnClic();
    }
    return true;
}
