#include <cmath>

#include "controls/ShotPowerScript.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "match/CueController.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

namespace {

// A drag's speed factor: 15 per scene unit of pointer travel, between 0.075 and 6. The
// travel is taken per 1/30 s whatever the frame rate, so a drag turns the cue alike on every
// device. With the game scene's axis scale a 160-pixel drag of a second turns the cue about
// 15 degrees, and one of 0.15 s or quicker gives the full swing of about 96.
constexpr float kFactorPerUnit = 15.f;
constexpr float kFactorMin = 0.075f;
constexpr float kFactorMax = 6.f;
constexpr float kTravelSpan = 1.f / 30.f;
// The travel is averaged over the drag's last tenth of a second: pointer events come in
// bursts on some devices (several in one frame, then none), and a burst is not a flick.
constexpr float kSpeedWindow = 0.1f;

// The fine-aim strip turns the cue by its travel alone, however quickly the finger moves:
// 1 degree per 100 pixels, a small share of what the same drag turns on the table.
constexpr float kFineAimPerAxis = 0.1f;

// A drag keeps its turning axis until the other axis carries this many times its movement.
constexpr float kAxisSwitchRatio = 2.f;

float signOf(float v) { return v < 0 ? -1.f : 1.f; }

}  // namespace

void CueController::Update() {
    if (Input::GetMouseButtonDown(0)) {
        steps = 0;
        displayTouched = true;
        isFirstTouch = true;
        dragSamples_.clear();
    }
    // The spin selector and the fine-aim strip let go before this step on the frame the
    // finger lifts, yet that frame's movement was still made on them: the step goes by what
    // the press was doing while it was held.
    if (!Input::GetMouseButtonUp(0)) {
        spinDrag_ = spinShowed;
        fineAimDrag_ = GlobalGameHandler::isDrageDecrese;
    }
    // Every frame, and before the release is taken: all the movement of a held pointer
    // turns the cue, that of the frame it lifts in included.
    if (!spinDrag_) rotateCue();
    if (Input::GetMouseButtonUp(0)) displayTouched = false;
}

void CueController::rotateCue() {
    if (movingWhiteBall || ballsInMovement || !isServer) return;
    const ShotPowerScript* bar = ShotPowerIndicator.get();
    const float dx = Input::GetAxis("Mouse X");
    const float dy = Input::GetAxis("Mouse Y");
    GameObject* turning = cue.get();
    Camera* camera = Camera::main();
    if (displayTouched && !(bar && bar->mouseDown) && turning && camera) {
        const Vec3 p = camera->ScreenToWorldPoint(Input::mousePosition());
        touchMousePos = camera->ScreenToWorldPoint(Input::previousMousePosition());
        noteDragTravel(Time::unscaledDeltaTime(), planeDistance(touchMousePos, p));
        if (dx != 0 || dy != 0) turnCue(*turning, dx, dy, p);
        touchMousePos = p;
    }
    drawTargetLines();
}

void CueController::noteDragTravel(float seconds, float travel) {
    dragSamples_.push_back({seconds, travel});
    float span = 0;
    for (const DragSample& s : dragSamples_) span += s.seconds;
    while (dragSamples_.size() > 1 && span - dragSamples_.front().seconds >= kSpeedWindow) {
        span -= dragSamples_.front().seconds;
        dragSamples_.pop_front();
    }
}

float CueController::dragTravelPerSpan() const {
    float span = 0, travel = 0;
    for (const DragSample& s : dragSamples_) {
        span += s.seconds;
        travel += s.travel;
    }
    return span > 0 ? travel * kTravelSpan / span : travel;
}

void CueController::turnCue(GameObject& turning, float dx, float dy, const Vec3& p) {
    const Vec3 ball = transform().position();

    // Which way the finger passes the ball decides the sense, so circling the ball keeps
    // turning the cue the same way; the turn itself is the whole movement, so a drag
    // turns the cue as far whichever way it runs.
    if (isFirstTouch)
        turnsByHorizontal_ = std::fabs(dx) > std::fabs(dy);
    else if (turnsByHorizontal_ ? std::fabs(dy) > kAxisSwitchRatio * std::fabs(dx)
                                : std::fabs(dx) > kAxisSwitchRatio * std::fabs(dy))
        turnsByHorizontal_ = !turnsByHorizontal_;
    isFirstTouch = false;
    const float sense = turnsByHorizontal_ ? (p.y > ball.y ? -signOf(dx) : signOf(dx))
                                           : (p.x < ball.x ? -signOf(dy) : signOf(dy));
    float angle = sense * std::hypot(dx, dy);

    if (fineAimDrag_)
        angle *= kFineAimPerAxis;
    else
        angle *= clampf(kFactorPerUnit * dragTravelPerSpan(), kFactorMin, kFactorMax);

    Vec3 euler = turning.transform().rotation().eulerAngles();
    euler.z += angle;
    turning.transform().setRotation(Quat::euler(euler));
}
