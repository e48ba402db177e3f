#include "match/TimeBody.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"

using namespace engine;

void TimeBody::Awake() {
    rb = Ref<Rigidbody>(gameObject().GetComponent<Rigidbody>());
    ball_ = Ref<LockZPosition>(gameObject().GetComponent<LockZPosition>());
}

void TimeBody::Update() {
    // Checked every frame, not only on a change: a rewind that ran out of history starts
    // again while the flag holds.
    if (GlobalGameHandler::isBumper)
        StartRewind();
    else
        StopRewind();
}

void TimeBody::FixedUpdate() {
    if (isRewinding)
        Rewind();
    else
        Record();
}

void TimeBody::StartRewind() {
    isRewinding = true;
    if (Rigidbody* body = rb.get()) body->setKinematic(true);
}

void TimeBody::StopRewind() {
    isRewinding = false;
    if (Rigidbody* body = rb.get()) body->setKinematic(false);
}

void TimeBody::clearHistory() { pointsInTime.clear(); }

bool TimeBody::inPlayOnTheCloth() const {
    const LockZPosition* ball = ball_.get();
    return (!ball || ball->ballActive) &&
           std::fabs(transform().position().z) <= LockZPosition::kClothTolerance;
}

void TimeBody::Record() {
    // A ball out of play has no way back to where it was before: the history starts again
    // when it is back on the cloth.
    if (!inPlayOnTheCloth()) {
        clearHistory();
        return;
    }
    // Ticks of history to keep, halves rounded to even; one snapshot more than that is kept.
    const auto ticks = static_cast<size_t>(std::nearbyint(recordTime / Time::fixedDeltaTime()));
    if (pointsInTime.size() > ticks) pointsInTime.pop_back();
    pointsInTime.emplace_front(transform().position(), transform().rotation());
}

void TimeBody::Rewind() {
    if (pointsInTime.empty()) {
        StopRewind();
        return;
    }
    const PointInTime& newest = pointsInTime.front();
    transform().setPosition(newest.position);
    transform().setRotation(newest.rotation);
    pointsInTime.pop_front();
}
