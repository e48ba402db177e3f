#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderers.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "match/placementLimits.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

/// No object ball's centre may come closer than this to a placed cue ball (table plane).
constexpr float kClearance = 0.38f;
constexpr float kSearchStep = 0.1f;

float planeDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

/// Some object ball (potted ones included, wherever they lie) is nearer than the clearance.
bool objectBallNear(const Vec3& spot) {
    const auto& balls = GameManager::Instance().balls;
    for (size_t i = 1; i < balls.size(); ++i)
        if (GameObject* ball = balls[i].get())
            if (planeDistance(ball->transform().position(), spot) < kClearance) return true;
    return false;
}

void moveOntoKeepingZ(GameObject& object, const Vec3& to) {
    const Vec3 from = object.transform().position();
    object.transform().setPosition({to.x, to.y, from.z});
}

std::optional<Vec3> pointerInWorld(float depth) {
    Camera* camera = Camera::main();
    if (!camera) return std::nullopt;
    const Vec3 mouse = Input::mousePosition();
    return camera->ScreenToWorldPoint({mouse.x, mouse.y, depth});
}

const char* flag(bool on) { return on ? "True" : "False"; }

}  // namespace

void CueController::getNewWhiteBallPosition(bool center) {
    // Both callers want the same thing: the ball back on its marker, clear of the others.
    (void)center;
    GameObject& cueBall = gameObject();
    if (auto* body = cueBall.GetComponent<Rigidbody>()) {
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
        body->setConstraints(FreezePositionZ);
        body->maxAngularVelocity = 150.f;
    }

    Vec3 spot = cueBall.transform().position();
    if (GameControllerScript* screen = gameControllerScript.get())
        if (GameObject* marker = screen->White_Ball_Pos.get())
            spot = marker->transform().position();
    Log::line("! ceneter ");

    // Step left until a whole scan finds every object ball clear of the spot.
    while (objectBallNear(spot)) spot.x -= kSearchStep;

    cueBall.transform().setPosition(spot);
    LockZPosition* ball = cueBall.GetComponent<LockZPosition>();
    if (ball) ball->ballActive = true;
    cueBall.SetActive(true);

    if (GameObject* hand = ballHand.get()) moveOntoKeepingZ(*hand, spot);
    Log::line("! collides hand");

    // The deactivation scheduled when the ball dropped must not hide it again.
    if (ball) ball->CancelInvoke();
}

void CueController::OnMouseDown() {
    if (!GameManager::Instance().hasCueInHand) return;
    if (GameObject* hand = ballHand.get()) hand->SetActive(false);
    HideAllControllers();
    movingWhiteBall = true;
}

void CueController::OnMouseDrag() {
    GameManager& gm = GameManager::Instance();
    if (!gm.hasCueInHand || !isServer) return;
    Camera* camera = Camera::main();
    if (!camera) return;

    const Vec3 here = transform().position();
    const auto pointer = pointerInWorld(camera->WorldToScreenPoint(here).z);
    if (!pointer || objectBallNear(*pointer)) return;

    // Before the break is judged, and on a table without limits, the ball stays put.
    const auto limits = placementLimits(GlobalGameHandler::TableNumber);
    if (!gm.ballsStriked || !limits) return;
    const float x = clampf(pointer->x, limits->xMin, limits->xMax);
    const float y = clampf(pointer->y, limits->yMin, limits->yMax);
    transform().setPosition({x, y, here.z});
}

void CueController::OnMouseUp() {
    Log::print(flag(GlobalGameHandler::isBumper), "   isbumper");
    if (!GameManager::Instance().hasCueInHand) return;
    ShowAllControllers();
    movingWhiteBall = false;
    if (GameObject* limits = whiteBallLimits.get()) limits->SetActive(false);
}

void CueController::OnTriggerEnter(Collider& other) {
    const GameObject& volume = other.gameObject();
    Log::line(volume.tag);
    const GameManager& gm = GameManager::Instance();
    if (volume.tag == "bumper" && gm.hasCueInHand && isServer) {
        Log::print(flag(gm.hasCueInHand), "   ", flag(isServer));
        GlobalGameHandler::isBumper = true;
    }
}

void CueController::OnTriggerExit(Collider& other) {
    if (other.gameObject().tag == "bumper") GlobalGameHandler::isBumper = false;
}
