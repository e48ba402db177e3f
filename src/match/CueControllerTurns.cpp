/*
 * Closes an offline shot and opens the next one. setTurnOffline first has checkShot leave its
 * verdict in GameManager's wasFault and faultMessage; handOver then acts on it, changes the player
 * after a fault and clears the per-shot state. The order matters, because handOver wipes what
 * checkShot reads. The controls return a quarter of a second later through ShowAllControllers,
 * which also settles the lives the shot cost.
 */
#include "controls/ShotPowerScript.h"
#include "controls/SpinController.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneManager.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "match/StaticStrings.h"
#include "match/cuePicture.h"
#include "progress/SavedProgress.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

constexpr float kControlsReturnDelay = 0.25f;
constexpr float kHeartBrokenSeconds = 2.f;

void play(const Ref<Animator>& animator, const char* state) {
    if (Animator* a = animator.get()) a->Play(state);
}

/// Moves `object` to the x and y of `target`, keeping its own z.
void moveOnto(GameObject& object, const GameObject& target) {
    const Vec3 to = target.transform().position();
    const Vec3 from = object.transform().position();
    object.transform().setPosition({to.x, to.y, from.z});
}

}  // namespace

void CueController::checkShot() {
    GameManager& gm = GameManager::Instance();

    // The break must pot a ball: every object ball carries the same tag, so the list of
    // balls that reached a cushion never grows past one entry.
    if (!gm.ballsStriked && !gm.validPot && gm.ballTouchBeforeStrike.size() <= 3) {
        // The return below skips the ordinary checks, and this message replaces one set earlier.
        // ballsStriked becomes true even after a failed break, so the next shot is judged by the
        // ordinary rules.
        gm.wasFault = true;
        gm.faultMessage = StaticStrings::invalidStrike;
        gm.ballsStriked = true;
        gm.ballTouchBeforeStrike.clear();
        getNewWhiteBallPosition(false);
        return;
    }
    gm.ballsStriked = true;

    // The first fault found names the shot; a text set while the balls rolled stays.
    auto fault = [&gm](const std::string& message) {
        gm.wasFault = true;
        if (gm.faultMessage.empty()) gm.faultMessage = message;
    };
    if (!gm.firstBallTouched)
        fault(StaticStrings::faultCueBallDidntStrike);
    else if (gm.ballTouchedBand == 0)
        fault(StaticStrings::invalidShotNoBandContact);
    // Without a valid pot the turn is lost too, but no text is added: handOver shows a message
    // only if one was already set.
    if (!gm.validPot) gm.wasFault = true;

    // Goes by the text, not by a flag of its own. Since the helper above keeps an earlier message,
    // a potted cue ball noted while the balls rolled is still recognised here.
    if (gm.wasFault && gm.faultMessage == StaticStrings::potedCueBall)
        getNewWhiteBallPosition(true);
}

void CueController::setTurnOffline(bool showTurnMessage) {
    checkShot();
    handOver(showTurnMessage);
}

void CueController::handOver(bool showTurnMessage) {
    GameManager& gm = GameManager::Instance();
    // Must come before the hand marker is moved onto the cue ball below, or the marker could be
    // left where the ball no longer is.
    respotIfOffTheTable();

    if (!gm.audioSources.empty())
        if (AudioSource* turnSound = gm.audioSources[0].get()) turnSound->Play();
    hidePocketButtons();

    GameControllerScript* screen = gameControllerScript.get();
    if (gm.wasFault) {
        if (!gm.faultMessage.empty() && screen) screen->showMessage(gm.faultMessage);
        Log::print("Fault: ", gm.faultMessage);
        gm.offlinePlayerTurn = gm.offlinePlayerTurn == 1 ? 2 : 1;
        if (screen) screen->resetTimers(gm.offlinePlayerTurn, showTurnMessage);
        // A fault alone does not give ball in hand: isStiger must be set as well, and it is
        // cleared here so that one setting gives it once.
        if (LockZPosition::isStiger) {
            setActive(ballHand, true);
            Log::line("not win not lost");
            gm.hasCueInHand = true;
            if (GameObject* hand = ballHand.get()) moveOnto(*hand, gameObject());
            LockZPosition::isStiger = false;
        }
    } else {
        if (screen) screen->resetTimers(gm.offlinePlayerTurn, false);
        Log::print("Turn: ", gm.offlinePlayerTurn);
    }

    if (GameObject* spin = cueSpinObject.get())
        if (auto* selector = spin->GetComponent<SpinController>()) selector->resetPositions();

    // The branches above still read wasFault and faultMessage, so the reset waits until here.
    // canShowControllers has to be true before the delayed call fires, or ShowAllControllers would
    // return at once.
    ballsInMovement = false;
    gm.firstBallTouched = false;
    metABall_ = false;
    gm.wasFault = false;
    gm.validPot = false;
    gm.ballTouchedBand = 0;
    gm.faultMessage = "";
    isServer = true;
    canShowControllers = true;
    hideCalledPockets();

    Invoke("ShowAllControllers", kControlsReturnDelay);
    if (ShotPowerScript* bar = ShotPowerIndicator.get()) play(bar->anim, "MakeVisible");
}

// Runs after a turn change and also when OnMouseUp puts down a ball in hand, so it can be called
// several times for one shot.
void CueController::ShowAllControllers() {
    if (!canShowControllers) return;
    GameManager& gm = GameManager::Instance();

    Log::line("Showing controllers");
    setActive(targetLine, true);
    if (GameObject* cueObject = cue.get()) {
        if (!gm.balls.empty())
            if (GameObject* cueBall = gm.balls[0].get()) moveOnto(*cueObject, *cueBall);
        setCuePictureVisible(*cueObject, true);
    }

    GameControllerScript* screen = GameControllerScript::gameController.get();
    if (screen) screen->slideWidgetsIn();

    // Lives are counted once per released shot; returning the controls after moving the
    // cue ball by hand costs nothing.
    if (GlobalGameHandler::isShoot) {
        int& lives = GlobalGameHandler::RemaningLifes;
        // Taken before the flags below are cleared, because pendingLifeCost works from them. With
        // 1 life left and a cost of 2, lives becomes -1, the level fails and the label shows 0.
        const int cost = pendingLifeCost();
        lives -= cost;
        GlobalGameHandler::isballPocket = false;
        GlobalGameHandler::WhiteBallPoted = false;
        if (cost > 0) StartCoroutine(heartbrokenShow());
        if (lives <= 0 && screen) screen->levelFail();
        if (screen)
            if (Text* label = screen->RemainingLifeTxt.get())
                label->text = lives > 0 ? std::to_string(lives) : "0";
        GlobalGameHandler::isShoot = false;

        // The first-run game is a single shot on the tutorial table.
        Log::print(PlayerPrefs::GetInt(SavedProgress::kFirstTime), "first time");
        if (SavedProgress::firstTime()) {
            SavedProgress::finishFirstRun();
            GlobalGameHandler::nextlevel = true;
            SceneManager::LoadScene("Menu");
        }
    }

    if (screen) screen->ballHideOn();
}

// A pot is free and a miss costs 1, but potting the cue ball brings either to 2: 2 * 1 with a pot,
// 1 + 1 without. It changes nothing, and gives 0 once isShoot is cleared.
int CueController::pendingLifeCost() {
    if (!GlobalGameHandler::isShoot) return 0;
    const int scratch = GlobalGameHandler::WhiteBallPoted ? 1 : 0;
    return GlobalGameHandler::isballPocket ? 2 * scratch : 1 + scratch;
}

// Leaves canShowControllers as it is, so OnMouseUp can bring the controls back after a drag.
void CueController::HideAllControllers() {
    setActive(targetLine, false);
    if (GameObject* cueObject = cue.get()) setCuePictureVisible(*cueObject, false);
    Log::line("hide all controls");
}

void CueController::hidePocketButtons() {
    for (const auto& button : callPocketsButtons) setActive(button, false);
}

void CueController::hideCalledPockets() {
    for (const auto& marker : calledPockets) setActive(marker, false);
}

Coroutine CueController::heartbrokenShow() {
    GameControllerScript* screen = GameControllerScript::gameController.get();
    if (!screen) co_return;
    setActive(screen->heartBeating, false);
    setActive(screen->heartBroken, true);
    co_await WaitForSeconds{kHeartBrokenSeconds};
    // The controller may be gone with its scene while we waited.
    if (GameControllerScript* still = GameControllerScript::gameController.get()) {
        setActive(still->heartBeating, true);
        setActive(still->heartBroken, false);
    }
}

void CueController::stopTimer() { GameManager::Instance().stopTimer = true; }
