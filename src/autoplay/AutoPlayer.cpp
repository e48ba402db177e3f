/*
 * Plays turns at the table without a person. Each Update counts shots and looks for the end of the
 * game, then either advances an action already under way in the driver or, when the table is ready
 * and the thinking time is over, decides on a new one. Decisions come from planSource when it is
 * set and from the shot chooser otherwise. Once the game has ended or the plans have run out,
 * Update does nothing more.
 */
#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "controls/ShotPowerScript.h"
#include "engine/app/Runtime.h"
#include "engine/time/Time.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

namespace {

// The bar slides in after every hand-over; a player waits until it has stopped.
constexpr int kStillFramesBeforeShot = 3;

}  // namespace

void AutoPlayer::registerScriptOrder() { Runtime::current().setExecutionOrder<AutoPlayer>(100); }

// The same seed gives the same sequence of hand errors.
void AutoPlayer::Start() { random_.seed(seed); }

bool AutoPlayer::ready() {
    GameManager& gm = GameManager::Instance();
    CueController* cc = gm.cueController.get();
    ShotPowerScript* bar = ShotPowerScript::instance.get();
    GameObject* knob = bar ? bar->cue.get() : nullptr;
    if (!cc || !knob) return false;
    const Vec3 at = knob->transform().position();
    // Counts calls with an unmoved knob: the call that sees it move gives 0, and the third equal
    // reading after that reaches the limit.
    stillFrames_ = (at == lastKnob_) ? stillFrames_ + 1 : 0;
    lastKnob_ = at;
    return cc->isServer && !cc->ballsInMovement && !cc->dataSent && !cc->shouldShot &&
           !gm.stopTimer && !bar->mouseDown && activeSelf(cc->targetLine) &&
           stillFrames_ >= kStillFramesBeforeShot;
}

ShotPlan AutoPlayer::withHandErrors(ShotPlan plan) {
    std::normal_distribution<float> aim(0.f, skill.aimErrorDegrees);
    std::normal_distribution<float> power(0.f, skill.powerErrorPercent / 100.f);
    if (skill.aimErrorDegrees > 0) plan.aimDegrees += aim(random_);
    // The power error is a share of the strength: 40 with a draw of 0.05 becomes 42. The clamp
    // then keeps it within 1 to 50, so 55 would become 50.
    if (skill.powerErrorPercent > 0)
        plan.strength = int(std::lround(float(plan.strength) * (1.f + power(random_))));
    plan.strength = std::clamp(plan.strength, 1, 50);
    return plan;
}

void AutoPlayer::decide() {
    if (planSource) {
        // Supplied plans are played exactly as given, without hand errors.
        if (const std::optional<ShotPlan> plan = planSource())
            driver_.play(*plan);
        else
            outOfPlans_ = true;
        return;
    }
    GameManager& gm = GameManager::Instance();
    const TableView view = TableView::ofScene();
    const ShotChooser chooser(skill);
    Rollout* copies = useRollouts ? &rollout_ : nullptr;

    // Ball in hand after a potted cue ball: put it down first; the controls come back
    // when it is let go, and the shot is chosen from there.
    if (gm.hasCueInHand && gm.ballsStriked && view.handLimits && !placedThisTurn_) {
        // Set before placing, so the next decision goes on to the shot; Update clears it when the
        // balls start to roll.
        placedThisTurn_ = true;
        driver_.placeCueBall(chooser.placeCueBall(view));
        return;
    }

    const ShotPlan plan =
        gm.ballsStriked ? chooser.choose(view, copies) : chooser.chooseBreak(view, copies);
    driver_.play(withHandErrors(plan));
}

bool AutoPlayer::playsThisTurn() const {
    // Side 0 plays every turn; another value plays only when it matches the current turn.
    return side == 0 || GameManager::Instance().offlinePlayerTurn == side;
}

bool AutoPlayer::pointerInUse() const {
    // The frame difference keeps this true through the frame after the last driver step.
    return aboutToPlay_ || driver_.busy() ||
           Runtime::current().clock().frameCount - lastFedFrame_ <= 1;
}

void AutoPlayer::stepDriver() {
    const long frame = Runtime::current().clock().frameCount;
    // With framesPerStep at 3, only frames divisible by 3 reach the driver.
    if (framesPerStep > 1 && frame % framesPerStep != 0) return;
    driver_.step();
    lastFedFrame_ = frame;
}

void AutoPlayer::Update() {
    if (Rollout::inCopy() || result_ != Result::Playing || outOfPlans_) return;
    GameManager& gm = GameManager::Instance();
    CueController* cc = gm.cueController.get();
    if (!cc) return;

    // Only the change from still to rolling counts, so a roll lasting many frames is one shot.
    if (cc->ballsInMovement && !wasRolling_) {
        ++shots_;
        placedThisTurn_ = false;
    }
    wasRolling_ = cc->ballsInMovement;
    // With 16 entries in balls, a ballNumber of 15 clears the table. The size test keeps a list of
    // one or none from counting as cleared.
    if (gm.balls.size() > 1 && GlobalGameHandler::ballNumber >= int(gm.balls.size()) - 1) {
        result_ = Result::Cleared;
        return;
    }
    if (GlobalGameHandler::levelfail) {
        result_ = Result::Failed;
        return;
    }

    // Comes before the readiness test, so a started action is carried on even when ready would say
    // no.
    if (driver_.busy()) {
        stepDriver();
        return;
    }
    if (!playsThisTurn() || !ready()) {
        // An interruption restarts the thinking time, so the whole pause has to pass in
        // consecutive ready frames.
        thoughtSeconds_ = 0;
        aboutToPlay_ = false;
        return;
    }
    thoughtSeconds_ += Time::deltaTime();
    if (thoughtSeconds_ < thinkSeconds) return;
    // After a pause, a frame's notice that its pointer is coming (`pointerInUse`), so a
    // guard of the table can stand aside before the first press.
    if (thinkSeconds > 0 && !aboutToPlay_) {
        aboutToPlay_ = true;
        return;
    }
    aboutToPlay_ = false;
    thoughtSeconds_ = 0;
    decide();
    stepDriver();
}
