#pragma once

#include <deque>

#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "match/PointInTime.h"

class LockZPosition;

/// Keeps the last `recordTime` seconds of its body's poses, one per physics tick, and while
/// the cue ball in hand overlaps a cushion walks back through them, newest first, so the
/// ball is pulled out the way it came in. Only places where the ball was in play on the
/// cloth are kept: a tick out of play (potted) or off the cloth empties the history, so a
/// rewind never takes a ball back into a pocket or below the cloth.
class TimeBody : public engine::Behaviour {
public:
    bool isRewinding = false;
    float recordTime = 0.2f;
    std::deque<PointInTime> pointsInTime;  ///< newest first
    engine::Ref<engine::Rigidbody> rb;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void StartRewind();
    void StopRewind();
    /// Forgets every snapshot. Code that puts the body somewhere new calls it, so a rewind
    /// never walks the body back to where it was before.
    void clearHistory();

private:
    void Record();
    void Rewind();
    bool inPlayOnTheCloth() const;

    engine::Ref<LockZPosition> ball_;  ///< none on a body that is not a ball
};
