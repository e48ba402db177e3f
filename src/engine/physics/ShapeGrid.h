#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/ShapeMath.h"

namespace engine::shapes {

/// Shapes that do not move, filed by their bounds in a grid over the X-Y plane, so that a
/// moving ball is tried only against those near its path instead of against all of them.
/// Bounds outside the grid are filed in its edge cells: a box is never missed, wherever it
/// lies. Rebuilt whenever the shapes change; the order of the visits is not the shapes'.
class ShapeGrid {
public:
    void build(const std::vector<WorldShape>& shapes);

    /// Calls `visit(index)` once for every shape whose bounds may overlap `lo`..`hi` (the
    /// caller still tests them: a cell holds every shape that touches it).
    template <class Visit>
    void forEachNear(const btVector3& lo, const btVector3& hi, Visit&& visit) {
        if (cells_.empty()) return;
        const Range r = rangeOf(lo, hi);
        ++query_;
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                for (std::uint32_t i : cells_[size_t(y * columns_ + x)]) {
                    if (visitedBy_[i] == query_) continue;
                    visitedBy_[i] = query_;
                    visit(size_t(i));
                }
    }

private:
    struct Range {
        int x0, x1, y0, y1;
    };
    Range rangeOf(const btVector3& lo, const btVector3& hi) const;

    btScalar originX_ = 0, originY_ = 0, cellSize_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> visitedBy_;  ///< per shape, the last query that visited it
    std::uint32_t query_ = 0;
};

}  // namespace engine::shapes
