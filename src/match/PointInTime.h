#pragma once

#include "engine/core/Math.h"

/// One snapshot of a body's pose; made once and never changed.
struct PointInTime {
    PointInTime(const engine::Vec3& position_, const engine::Quat& rotation_)
        : position(position_), rotation(rotation_) {}

    const engine::Vec3 position;
    const engine::Quat rotation;
};
