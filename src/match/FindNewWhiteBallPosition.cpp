/*
 * Steps a trigger volume leftward until no ball overlaps it, then puts the cue ball back into
 * play. findNewPosition starts the search, the trigger callbacks count the balls inside, and
 * Update judges each place. FixedUpdate links them: it sets overlapsKnown_, without which Update
 * waits, so a place is not judged on the count from the one before.
 */
#include "match/FindNewWhiteBallPosition.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"
#include "match/TimeBody.h"

using namespace engine;

namespace {

constexpr float kSearchStep = 0.1f;

// Matches "Ball" anywhere in the tag, with that capital: "WhiteBall" counts, "ball" does not.
bool isBall(const Collider& c) { return c.gameObject().tag.find("Ball") != std::string::npos; }

}  // namespace

FindNewWhiteBallPosition::FindNewWhiteBallPosition() {
    registerMethod("findNewPosition", &FindNewWhiteBallPosition::findNewPosition);
}

void FindNewWhiteBallPosition::findNewPosition() {
    if (GameObject* cueBall = GameManager::Instance().whiteBall.get())
        if (auto* body = cueBall->GetComponent<Rigidbody>()) {
            body->setVelocity(Vec3::zero());
            body->setAngularVelocity(Vec3::zero());
            body->setConstraints(FreezePositionZ);
        }
    newPos = kDetectorStart;
    transform().setPosition(newPos);
    // Needed after every move of the volume. ballsInside_ is not reset, as the enter and exit
    // calls keep it up to date.
    overlapsKnown_ = false;
    findNew = true;
}

void FindNewWhiteBallPosition::FixedUpdate() {
    // The step after this tick reports what the volume meets at its new place.
    if (findNew) overlapsKnown_ = true;
}

void FindNewWhiteBallPosition::Update() {
    // Judge a place only once the physics has seen the volume there; a place no ball
    // reaches reports nothing, which must end the search rather than walk on for ever.
    if (!findNew || !overlapsKnown_) return;
    triggerCollides = ballsInside_ > 0;
    if (triggerCollides) {
        newPos.x -= kSearchStep;
        transform().setPosition(newPos);
        overlapsKnown_ = false;
        Log::line("is it first time");
        return;
    }
    findNew = false;
    Log::line("is it first time");
    GameObject* cueBall = GameManager::Instance().whiteBall.get();
    if (!cueBall) return;
    cueBall->transform().setPosition(GameManager::Instance().WhiteBallStartPos);
    if (auto* history = cueBall->GetComponent<TimeBody>()) history->clearHistory();
    if (auto* ball = cueBall->GetComponent<LockZPosition>()) ball->ballActive = true;
    cueBall->SetActive(true);
    if (GameObject* hand = ballHand.get()) {
        const Vec3 at = cueBall->transform().position();
        hand->transform().setPosition({at.x, at.y, hand->transform().position().z});
    }
}

void FindNewWhiteBallPosition::OnTriggerEnter(Collider& other) {
    if (!isBall(other)) return;
    // A count and not a flag, because balls can overlap the volume together: when one of two
    // leaves, the place is still taken.
    ++ballsInside_;
    triggerCollides = true;
    Log::line("Trigger enter");
}

void FindNewWhiteBallPosition::OnTriggerExit(Collider& other) {
    if (!isBall(other)) return;
    // Held at zero so that an exit without a counted enter cannot make it negative; from -1, the
    // next ball to enter would give 0 and the place would pass as free.
    ballsInside_ = std::max(0, ballsInside_ - 1);
    triggerCollides = ballsInside_ > 0;
    Log::line("Trigger exit");
}
