#pragma once

#include <deque>

#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "match/PointInTime.h"

/// Keeps the last `recordTime` seconds of its body's poses, one per physics tick, and while
/// the cue ball in hand overlaps a cushion walks back through them, newest first, so the
/// ball is pulled out the way it came in.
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

private:
    void Record();
    void Rewind();
};
