#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderers.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "match/TimeBody.h"
#include "match/placementLimits.h"
#include "progress/SavedProgress.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

/// No object ball's centre may come closer than this to a placed cue ball (table plane).
constexpr float kClearance = 0.38f;
constexpr float kSearchStep = 0.1f;
/// A ball on the very edge of the limits touches a cushion's volume, which would count as
/// the ball in hand lying on the cushion; the re-spot keeps this far inside.
constexpr float kCushionMargin = 0.05f;
/// A ball whose centre is more than this beyond the limits is past the cushion noses: in a
/// pocket or off the table. Nearer, it rests in a pocket's jaws and can be played.
constexpr float kOffTableReach = 0.18f;

bool inPlay(const GameObject& ball) {
    const LockZPosition* state = ball.GetComponent<LockZPosition>();
    return !state || state->ballActive;
}

enum class Potted { Count, Ignore };

/// Some object ball is nearer than the clearance.
bool objectBallNear(const Vec3& spot, Potted potted) {
    const auto& balls = GameManager::Instance().balls;
    for (size_t i = 1; i < balls.size(); ++i)
        if (GameObject* ball = balls[i].get())
            if ((potted == Potted::Count || inPlay(*ball)) &&
                planeDistance(ball->transform().position(), spot) < kClearance)
                return true;
    return false;
}

/// The rectangle of the table shown. The first-run game, and a level whose table has no
/// limits of its own, play on the tutorial table's area.
PlacementLimits shownTableLimits() {
    const int table =
        SavedProgress::firstTime() ? kTutorialTableArea : GlobalGameHandler::TableNumber;
    if (const auto limits = placementLimits(table)) return *limits;
    return *placementLimits(kTutorialTableArea);
}

PlacementLimits shrunk(PlacementLimits l, float by) {
    return {l.xMin + by, l.xMax - by, l.yMin + by, l.yMax - by};
}

bool within(const PlacementLimits& l, const Vec3& p) {
    return p.x >= l.xMin && p.x <= l.xMax && p.y >= l.yMin && p.y <= l.yMax;
}

/// The nearest point of `l` to `p`, on the cloth.
Vec3 clampedOnto(const PlacementLimits& l, const Vec3& p) {
    return {clampf(p.x, l.xMin, l.xMax), clampf(p.y, l.yMin, l.yMax), 0.f};
}

/// Potted balls lie in the pockets or the tube, not on the table: they block no place.
bool freeForTheCueBall(const Vec3& spot) { return !objectBallNear(spot, Potted::Ignore); }

/// The free place along the line through `from`: leftward as far as `area` goes, then
/// rightward.
std::optional<Vec3> freeOnLine(const Vec3& from, const PlacementLimits& area) {
    for (int k = 0; from.x - kSearchStep * float(k) >= area.xMin; ++k) {
        const Vec3 spot{from.x - kSearchStep * float(k), from.y, from.z};
        if (freeForTheCueBall(spot)) return spot;
    }
    for (int k = 1; from.x + kSearchStep * float(k) <= area.xMax; ++k) {
        const Vec3 spot{from.x + kSearchStep * float(k), from.y, from.z};
        if (freeForTheCueBall(spot)) return spot;
    }
    return std::nullopt;
}

/// The first free place from `start` (inside `area`): along its own line, then along the
/// lines above and below it, a step apart, nearest first. Nothing when the balls leave no
/// room at all.
std::optional<Vec3> freeSpot(const Vec3& start, const PlacementLimits& area) {
    if (auto spot = freeOnLine(start, area)) return spot;
    for (int j = 1;; ++j) {
        const float up = start.y + kSearchStep * float(j), down = start.y - kSearchStep * float(j);
        if (up > area.yMax && down < area.yMin) return std::nullopt;
        for (float y : {up, down})
            if (y >= area.yMin && y <= area.yMax)
                if (auto spot = freeOnLine({start.x, y, 0.f}, area)) return spot;
    }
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

    Vec3 marker = cueBall.transform().position();
    if (GameControllerScript* screen = gameControllerScript.get())
        if (GameObject* startMarker = screen->White_Ball_Pos.get())
            marker = startMarker->transform().position();
    Log::line("! ceneter ");

    // Left along the marker's line as ever, but never past the table's limits: beyond them
    // lie the cushions and the pockets.
    const PlacementLimits area = shrunk(shownTableLimits(), kCushionMargin);
    const Vec3 start = clampedOnto(area, marker);
    const auto found = freeSpot(start, area);
    if (!found) Log::line("Re-spot: no free place on the table; the cue ball goes on its marker");
    const Vec3 spot = found.value_or(start);

    cueBall.transform().setPosition(spot);
    if (auto* history = cueBall.GetComponent<TimeBody>()) history->clearHistory();
    LockZPosition* ball = cueBall.GetComponent<LockZPosition>();
    if (ball) ball->ballActive = true;
    cueBall.SetActive(true);

    if (GameObject* hand = ballHand.get()) moveOntoKeepingZ(*hand, spot);
    Log::line("! collides hand");

    // The deactivation scheduled when the ball dropped must not hide it again.
    if (ball) ball->CancelInvoke();
}

void CueController::respotIfOffTheTable() {
    const GameObject& cueBall = gameObject();
    const Vec3 at = cueBall.transform().position();
    const bool onTheCloth = std::fabs(at.z) <= LockZPosition::kClothTolerance;
    const bool onTheTable = within(shrunk(shownTableLimits(), -kOffTableReach), at);
    if (cueBall.activeSelf() && inPlay(cueBall) && onTheCloth && onTheTable) return;
    Log::print("Cue ball out of play at ", at.x, ", ", at.y, ", ", at.z, "; re-spotting");
    getNewWhiteBallPosition(true);
}

void CueController::OnMouseDown() {
    // The cue ball in hand is the side's at the table: the other side's device only watches.
    if (!GameManager::Instance().hasCueInHand || !isServer) return;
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
    if (!pointer || objectBallNear(*pointer, Potted::Count)) return;

    // Before the break is judged, and on a table without limits, the ball stays put.
    const auto limits = placementLimits(GlobalGameHandler::TableNumber);
    if (!gm.ballsStriked || !limits) return;
    const float x = clampf(pointer->x, limits->xMin, limits->xMax);
    const float y = clampf(pointer->y, limits->yMin, limits->yMax);
    transform().setPosition({x, y, here.z});
}

void CueController::OnMouseUp() {
    Log::print(flag(GlobalGameHandler::isBumper), "   isbumper");
    if (!GameManager::Instance().hasCueInHand || !isServer) return;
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
