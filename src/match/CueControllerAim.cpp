#include <cmath>

#include "controls/ShotPowerScript.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "match/CueController.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

namespace {

constexpr float kAimStepWait = 0.01f;

float planeDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void CueController::Update() {
    if (!spinShowed && canCheckAnotherCueRotation) StartCoroutine(rotateCue());
    if (Input::GetMouseButtonDown(0)) {
        steps = 0;
        displayTouched = true;
        isFirstTouch = true;
        touchMousePos = Vec3::zero();
    }
    if (Input::GetMouseButtonUp(0)) displayTouched = false;
}

Coroutine CueController::rotateCue() {
    canCheckAnotherCueRotation = false;
    if (movingWhiteBall || ballsInMovement || !isServer) {
        canCheckAnotherCueRotation = true;
        co_return;
    }

    float angle = 0;
    GameObject* cueObject = cue.get();
    const Quat rot = cueObject ? cueObject->transform().rotation() : Quat::identity();
    const ShotPowerScript* bar = ShotPowerIndicator.get();
    if ((bar && bar->mouseDown) || !displayTouched || isFirstTouch) {
        isFirstTouch = false;
    } else if (Camera* camera = Camera::main()) {
        const float dx = Input::GetAxis("Mouse X");
        const float dy = Input::GetAxis("Mouse Y");
        const Vec3 p = camera->ScreenToWorldPoint(Input::mousePosition());
        const Vec3 ball = transform().position();
        // Which way the finger passes the ball decides the sign, so circling the ball keeps
        // turning the cue the same way.
        if (std::fabs(dx) > std::fabs(dy))
            angle = p.y > ball.y ? -dx : dx;
        else
            angle = p.x < ball.x ? -dy : dy;
        const float factor = clampf(15.f * planeDistance(touchMousePos, p), 0.075f, 6.f);
        angle *= factor;
        touchMousePos = p;
    }

    co_await WaitForSeconds{kAimStepWait};

    if (displayTouched)
        if (GameObject* turning = cue.get()) {
            Vec3 euler = rot.eulerAngles();
            euler.z += GlobalGameHandler::isDrageDecrese ? angle * Time::deltaTime() : angle;
            turning->transform().setRotation(Quat::euler(euler));
        }
    canCheckAnotherCueRotation = true;
    drawTargetLines();
}
