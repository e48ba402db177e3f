#include "match/CueController.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "controls/ShotPowerScript.h"
#include "engine/core/Log.h"
#include "localization/Localization.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

constexpr float kAimCastLength = 10.f;
constexpr float kLineDepth = -3.f;
constexpr float kBallHandDepth = -0.7218f;
constexpr float kMaxAngularVelocity = 150.f;
/// How near the ghost ball the cue ball counts as there: the physics lets touching balls
/// overlap by far less, and a cue ball that went through moves on much farther.
constexpr float kGhostSlack = 1e-4f;

Vec3 atLineDepth(const Vec3& p) { return {p.x, p.y, kLineDepth}; }

void setVisible(const Ref<LineRenderer>& line, bool visible) {
    if (LineRenderer* l = line.get()) l->setEnabled(visible);
}

/// The ball number a rack ball carries as its name ("1" to "15"); 0 when it has none.
int ballNumber(const std::string& name) {
    int n = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    return error == std::errc{} && end == name.data() + name.size() ? n : 0;
}

/// How far the struck ball can run along `direction`, up to `length`, before it meets a
/// cushion or a ball. It sets off from where it lies, touching the ghost ball: a cast of its
/// own size from there ignores both (the cue ball is not on the aim's layers, and the ball
/// itself overlaps the cast's start).
float pathReach(GameObject& objectBall, const Vec3& direction, float length, float ballRadius,
                std::uint32_t layerMask) {
    if (auto* sphere = objectBall.GetComponent<SphereCollider>())
        ballRadius = sphere->radius * objectBall.transform().localScale.x;
    const auto hit =
        Physics::SphereCast(objectBall.transform().position(), ballRadius, direction.normalized(),
                            length, layerMask, QueryTriggers::Ignore);
    return hit ? hit->distance : length;
}

}  // namespace

CueController::CueController() {
    registerMethod("ShowAllControllers", &CueController::ShowAllControllers);
    registerMethod("HideAllControllers", &CueController::HideAllControllers);
    registerMethod("stopTimer", &CueController::stopTimer);
}

void CueController::Start() {
    GameManager& gm = GameManager::Instance();
    changeCueImage(GlobalGameHandler::CueNumber);
    if (gm.offlineMode) setActive(chatButton, false);
    Log::line("Minus Coins");

    gm.audioSources.clear();
    if (GameObject* sounds = audioController.get())
        for (AudioSource* s : sounds->GetComponents<AudioSource>()) gm.audioSources.emplace_back(s);
    audioSources.clear();
    for (AudioSource* s : gameObject().GetComponents<AudioSource>()) audioSources.emplace_back(s);
    setPrizeText();

    gm.ballHand = ballHand;
    gm.cueController = this;
    if (GameObject* bar = ShotPowerInd.get())
        ShotPowerIndicator = bar->GetComponent<ShotPowerScript>();
    if (GameObject* controller = gameControllerObject.get())
        gameControllerScript = controller->GetComponent<GameControllerScript>();
    gm.gameControllerScript = gameControllerScript;
    gm.recordWhiteBallStartPos();

    if (GameObject* hand = ballHand.get()) {
        Vec3 p = hand->transform().position();
        if (GameControllerScript* screen = gameControllerScript.get())
            if (GameObject* marker = screen->White_Ball_Pos.get())
                p = marker->transform().position();
        hand->transform().setPosition({p.x, p.y, kBallHandDepth});
    }

    circle = GameObject::Find("Circle");
    targetLine = GameObject::Find("TargetLine");
    if (GameObject* line = GameObject::Find("Line"))
        lineRenderer = line->GetComponent<LineRenderer>();
    if (GameObject* line = GameObject::Find("Line3"))
        lineRenderer3 = line->GetComponent<LineRenderer>();

    gm.showTargetLines = gm.tableNumber < 7;
    if (!gm.showTargetLines) setVisible(lineRenderer3, false);

    rigidbody = gameObject().GetComponent<Rigidbody>();
    if (auto* sphere = gameObject().GetComponent<SphereCollider>())
        radius = sphere->radius * transform().localScale.x;

    if (GameObject* cueObject = cue.get()) {
        const Vec3 ball = transform().position();
        const Vec3 at = cueObject->transform().position();
        cueObject->transform().setPosition({ball.x, ball.y, at.z});
    }

    isServer = false;
    if (gm.audioSources.size() > 1)
        if (AudioSource* s = gm.audioSources[1].get()) s->Play();
    if (gm.roomOwner) {
        Log::line("in room owner hand");
        gm.hasCueInHand = true;
        isServer = true;
        if (!gm.audioSources.empty())
            if (AudioSource* s = gm.audioSources[0].get()) s->Play();
    }
    LockZPosition::isStiger = false;
    setActive(ballHand, false);
}

Vec3 CueController::aimDirection() const {
    const GameObject* detector = posDetector.get();
    if (!detector) return {1, 0, 0};
    Vec3 dir = transform().position() - detector->transform().position();
    dir.z = 0;
    return dir.normalized();
}

void CueController::turnCueTo(const Vec3& direction) {
    GameObject* turning = cue.get();
    if (!turning || !posDetector) return;
    const auto degreesOff = [&] {
        const Vec3 now = aimDirection();
        return std::atan2(now.x * direction.y - now.y * direction.x,
                          now.x * direction.x + now.y * direction.y) *
               180.f / 3.14159265f;
    };
    // The pivot's sense of turning depends on how the scene mirrors it: turn, look, and
    // turn back twice as far when it went the wrong way.
    const float off = degreesOff();
    Vec3 euler = turning->transform().rotation().eulerAngles();
    turning->transform().setRotation(Quat::euler({euler.x, euler.y, euler.z + off}));
    if (std::fabs(degreesOff()) > std::fabs(off))
        turning->transform().setRotation(Quat::euler({euler.x, euler.y, euler.z - off}));
}

void CueController::drawTargetLines() {
    if (ballsInMovement || !posDetector) return;
    castAim(aimDirection());
}

void CueController::castAim(const Vec3& dir) {
    const Vec3 ball = transform().position();
    if (LineRenderer* aim = lineRenderer.get()) aim->setPosition(0, atLineDepth(ball));
    ray = {ball, dir};

    const auto cast =
        Physics::SphereCast(ray.origin, radius, ray.direction, kAimCastLength, layerMask);
    hitInfo.reset();
    if (!cast) return;
    hitInfo = AimHit{cast->gameObject, cast->distance};

    endPosition = atLineDepth(ray.origin + dir * hitInfo->distance);
    if (GameObject* ghost = circle.get()) ghost->transform().setPosition(endPosition);
    if (LineRenderer* aim = lineRenderer.get()) aim->setPosition(1, endPosition);

    GameObject* hit = hitInfo ? hitInfo->object.get() : nullptr;
    if (hit && hit->tag.find("Ball") != std::string::npos) {
        const int n = ballNumber(hit->name);
        if (const GameControllerScript* screen = gameControllerScript.get()) {
            const auto& materials = screen->line3Materials;
            if (LineRenderer* path = lineRenderer3.get();
                path && n >= 1 && n <= int(materials.size()))
                path->material = materials[n - 1];
        }
        drawLine(atLineDepth(ball));
    } else {
        setActive(wrongBall, false);
        if (GameObject* ghost = circle.get())
            if (auto* ring = ghost->GetComponentInChildren<LineRenderer>()) ring->setEnabled(true);
        ballCollideFirst = false;
        setVisible(lineRenderer3, false);
    }
}

void CueController::drawLine(const Vec3&) {
    setActive(wrongBall, false);
    if (GameObject* ghost = circle.get())
        if (auto* ring = ghost->GetComponentInChildren<LineRenderer>()) ring->setEnabled(true);
    GameObject* hit = hitInfo ? hitInfo->object.get() : nullptr;
    LineRenderer* path = lineRenderer3.get();
    if (!hit || !path) return;
    const Vec3 centre = hit->transform().position();
    const Vec3 h = atLineDepth(centre);
    path->setPosition(0, h);
    const Vec3 v = h - endPosition;
    const float length = v.magnitude() * (3.f + 0.25f * GameManager::Instance().cueAim);
    path->setPosition(
        1, atLineDepth(centre + v.normalized() * pathReach(*hit, v, length, radius, layerMask)));
    ballCollideFirst = true;
    if (GameManager::Instance().showTargetLines) path->setEnabled(true);
}

void CueController::FixedUpdate() {
    checkFirstCollision();
    shotMyTurn();
    if (receivedStrike_) {
        const Strike shot = *receivedStrike_;
        receivedStrike_.reset();
        // The ghost ball of the lines is what the tunnelling correction aims for; here it
        // comes from the same cast the shooter's lines made, on the same table.
        castAim(shot.direction);
        strike(shot);
    }
}

void CueController::shotMyTurn() {
    GameManager& gm = GameManager::Instance();
    if (!gm.opponentActive || gm.stopTimer || !shouldShot || steps < 1 || !isServer) return;
    if (!rigidbody || !posDetector) return;
    Strike shot{aimDirection(), steps, gm.cuePower, trickShotAdd, std::nullopt};
    if (gm.hasCueInHand) shot.cueBallInHand = transform().position();
    if (onStrike) onStrike(shot);
    strike(shot);
}

void CueController::playStrike(const Strike& shot) {
    if (shot.cueBallInHand) {
        const Vec3 at = transform().position();
        transform().setPosition({shot.cueBallInHand->x, shot.cueBallInHand->y, at.z});
        setActive(ballHand, false);
    }
    turnCueTo(shot.direction);
    GlobalGameHandler::isShoot = true;
    if (GameControllerScript* screen = gameControllerScript.get()) screen->slideWidgetsOut();
    receivedStrike_ = shot;
}

void CueController::strike(const Strike& shot) {
    GameManager& gm = GameManager::Instance();
    Rigidbody* body = rigidbody.get();
    if (!body) return;

    shotMyTurnDone = true;
    for (const auto& ball : gm.balls)
        if (GameObject* g = ball.get())
            if (auto* rb = g->GetComponent<Rigidbody>())
                rb->maxAngularVelocity = kMaxAngularVelocity;
    body->setVelocity(Vec3::zero());

    steps = shot.steps;
    trickShotAdd = shot.spin;
    const Vec3 ball = transform().position();
    const Vec3 dir = shot.direction;
    // The spin selector writes its offset as if aiming along +x (side along y, height along
    // z): turn it with the aim, so that left and right english stay the shooter's left and
    // right whichever way the cue points.
    const Vec3 shooterLeft{-dir.y, dir.x, 0};
    const Vec3 strikePoint =
        ball + dir * trickShotAdd.x + shooterLeft * trickShotAdd.y + Vec3{0, 0, trickShotAdd.z};
    const Vec3 impulse = dir * float(steps) * (0.03f + 0.001f * float(shot.cuePower + 1));
    if (ballCollideFirst) gameObject().setLayer(kArmedLayer);
    initShotPos = ball;
    circleShotPos = circle ? circle->transform().position() : ball;
    shotDirection = dir;

    if (!audioSources.empty())
        if (AudioSource* strikeSound = audioSources.back().get()) {
            strikeSound->setVolume(
                (std::fabs(impulse.x) + std::fabs(impulse.y) + std::fabs(impulse.z)) / 1.8f);
            strikeSound->Play();
        }
    if (GameControllerScript* screen = gameControllerScript.get()) screen->stopSound();

    body->AddForceAtPosition(impulse, strikePoint);

    ballsInMovement = true;
    gm.hasCueInHand = false;
    setActive(targetLine, false);
    gm.stopTimer = true;
    dataSent = true;
    shouldShot = false;
}

void CueController::checkFirstCollision() {
    if (!ballCollideFirst || gameObject().layer() != kArmedLayer) return;
    // Once the cue ball has met a ball, or the shot is over, the physics has done its work:
    // the balls it met move on, and a sweep along the old line would find one of them and
    // pull the cue ball back.
    if (metABall_ || !ballsInMovement) {
        gameObject().setLayer(kWhiteBallLayer);
        return;
    }
    // Short of the ghost ball there is nothing it could have passed through. Having reached
    // it with no contact reported, it went into or through its first ball within this
    // physics step: the sweep finds that ball and the cue ball goes back to where they meet.
    const Vec3 now = transform().position();
    const float travelled = distance(initShotPos, now);
    const float ghostDistance = planeDistance(initShotPos, circleShotPos);
    if (travelled < ghostDistance - kGhostSlack) return;
    const auto hit =
        Physics::SphereCast(initShotPos, radius, shotDirection,
                            std::max(travelled, ghostDistance) + kGhostSlack, layerMask);
    if (hit && hit->collider && !hit->collider->isTrigger && hit->gameObject &&
        hit->gameObject->tag != gameObject().tag) {
        Log::line("fix pos");
        transform().setPosition({circleShotPos.x, circleShotPos.y, now.z});
    }
    gameObject().setLayer(kWhiteBallLayer);
}

void CueController::OnCollisionEnter(const Collision& collision) {
    const GameObject* other = collision.gameObject;
    if (other && other->tag.find("Ball") != std::string::npos && other->tag != gameObject().tag)
        metABall_ = true;
}

void CueController::changeCueImage(int index) {
    if (index < 0 || index >= int(cueTextures.size())) return;
    const auto& picture = cueTextures[index];
    if (GameObject* cueObject = cue.get())
        if (auto* sprite = cueObject->GetComponentInChildren<SpriteRenderer>())
            sprite->sprite = picture;
    if (GameObject* second = cueSprite.get())
        if (auto* sprite = second->GetComponentInChildren<SpriteRenderer>())
            sprite->sprite = picture;
}

void CueController::setPrizeText() {
    if (GameObject* label = prizeText.get())
        if (auto* text = label->GetComponentInChildren<Text>())
            text->text = Localization::Get("Practice");
}
