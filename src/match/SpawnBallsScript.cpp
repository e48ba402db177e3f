/*
 * Builds the rack once, then polls for the end of each shot. `Start` fills parallel lists that
 * share one index, with the cue ball first and a spawned ball for each marker after it, and hands
 * the ball list to GameManager. `Update` acts only while `dataSent` is set: once the balls in play
 * have stopped, it clears the shot flags, brings the cue to the cue ball and passes control on, to
 * the cue controller offline or to the current match online.
 */
#include "match/SpawnBallsScript.h"

#include "engine/core/Log.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"
#include "screen/GameControllerScript.h"
#include "screen/OnlineMatch.h"

using namespace engine;

namespace {

constexpr float kMaxAngularVelocity = 150.f;
// Frames between two checks of the balls: at 60 frames a second they are looked at six times a
// second.
constexpr int kWatchEvery = 10;

}  // namespace

void SpawnBallsScript::Start() {
    Screen::setNeverSleep(true);
    GameObject* white = cueBall.get();
    GameControllerScript* screen = GameControllerScript::gameController.get();
    // Returning here leaves `cueControllerScript` unset, so `Update` does nothing beyond counting
    // frames.
    if (!white || !screen || !ballTemplate) {
        Log::line(
            "SpawnBallsScript: the cue ball, the match controller or the ball template is missing");
        return;
    }
    cueControllerScript = white->GetComponent<CueController>();

    const auto& markers = screen->Positions;
    const size_t n = markers.size();
    // One slot more than there are markers: 15 markers give 16 entries, and marker i belongs to
    // ball i + 1.
    balls.assign(n + 1, {});
    renderers.assign(n + 1, {});
    rigidbodies.assign(n + 1, {});
    enabledScripts.assign(n + 1, {});

    white->tag = "WhiteBall";
    balls[0] = white;
    renderers[0] = white->GetComponent<MeshRenderer>();
    rigidbodies[0] = white->GetComponent<Rigidbody>();
    enabledScripts[0] = white->GetComponent<LockZPosition>();
    GameManager::Instance().whiteBall = white;
    if (Rigidbody* body = rigidbodies[0].get()) body->maxAngularVelocity = kMaxAngularVelocity;
    Log::print(kMaxAngularVelocity, " MAX ANG");

    for (size_t i = 0; i < n; ++i) {
        GameObject& ball = ballTemplate();
        ball.tag = "Ball";
        Log::print(balls.size());
        Log::print("position length  ", n);
        balls[i + 1] = &ball;
        renderers[i + 1] = ball.GetComponent<MeshRenderer>();
        rigidbodies[i + 1] = ball.GetComponent<Rigidbody>();
        enabledScripts[i + 1] = ball.GetComponent<LockZPosition>();
        Rigidbody* body = rigidbodies[i + 1].get();
        if (body) body->maxAngularVelocity = kMaxAngularVelocity;

        if (GameObject* marker = markers[i].get()) {
            ball.transform().setPosition(marker->transform().position());
            ball.transform().setRotation(marker->transform().rotation());
            ball.name = marker->name;
        }
        // Balls beyond the end of `texturesArray` keep the texture they were made with.
        if (MeshRenderer* mesh = renderers[i + 1].get(); mesh && i < texturesArray.size())
            mesh->material->mainTexture = texturesArray[i];
        if (body) {
            body->useConeFriction = false;
            body->collisionDetectionMode = CollisionDetectionMode::Discrete;
            body->Sleep();
        }
    }
    GameManager::Instance().balls = balls;

    // Every match of this game is played with this device breaking, so the rack stays as
    // built.
    Log::line("Raise 198");
}

void SpawnBallsScript::Update() {
    updateCount = (updateCount + 1) % kWatchEvery;
    if (updateCount != 0) return;
    CueController* cc = cueControllerScript.get();
    if (!cc || !cc->dataSent) return;

    for (size_t i = 0; i < balls.size(); ++i) {
        LockZPosition* ball = enabledScripts[i].get();
        // Balls out of play are skipped, so one still rolling in the tube does not hold up the
        // turn.
        if (!ball || !ball->ballActive) continue;
        if (Rigidbody* body = rigidbodies[i].get())
            if (!body->velocity().approxZero() || !body->angularVelocity().approxZero()) return;
    }

    cc->ballsInMovement = false;
    // Makes later polls return early, so the end of a shot is handled once. The shot recorder also
    // ends its recording when it sees this flag cleared.
    cc->dataSent = false;
    cc->shotMyTurnDone = false;
    if (GameObject* cue = cc->cue.get()) {
        const Vec3 ball = cc->transform().position();
        const Vec3 at = cue->transform().position();
        // The cue follows the ball in x and y but keeps its own z, and so its depth relative to
        // the table.
        cue->transform().setPosition({ball.x, ball.y, at.z});
    }
    Log::line("STOP - Data Sent");
    if (GameManager::Instance().offlineMode)
        cc->setTurnOffline(true);
    else if (OnlineMatch* match = OnlineMatch::current())
        match->ballsAtRest();
}
