#include "engine/physics/ShapeGrid.h"

#include <algorithm>
#include <cmath>

namespace engine::shapes {

namespace {

// About this many cells along the longer side of the shapes' bounds: a table's cushions and
// pocket cups then fall into cells a ball's step spans one to four of.
constexpr int kCellsAcross = 16;
// Bounds beyond this (scene units) are not spread over: such a shape sits in the edge cells.
constexpr btScalar kFarthest = 1e4f;

int cellOf(btScalar v, btScalar origin, btScalar size, int count) {
    if (std::isnan(v)) return 0;  // such bounds overlap nothing, wherever they are filed
    const btScalar c = std::floor((std::clamp(v, -kFarthest, kFarthest) - origin) / size);
    return std::clamp(int(c), 0, count - 1);
}

}  // namespace

void ShapeGrid::build(const std::vector<WorldShape>& shapes) {
    cells_.clear();
    visitedBy_.assign(shapes.size(), 0);
    query_ = 0;
    if (shapes.empty()) return;
    // The grid spans the shapes' bounds, as far as they are numbers and not too far out.
    btVector3 lo(kFarthest, kFarthest, 0), hi(-kFarthest, -kFarthest, 0);
    auto widen = [&](const btVector3& p) {
        for (int axis = 0; axis < 2; ++axis) {
            if (!std::isfinite(p[axis])) continue;
            const btScalar v = std::clamp(p[axis], -kFarthest, kFarthest);
            lo[axis] = std::min(lo[axis], v);
            hi[axis] = std::max(hi[axis], v);
        }
    };
    for (const WorldShape& s : shapes) {
        widen(s.aabbMin);
        widen(s.aabbMax);
    }
    for (int axis = 0; axis < 2; ++axis)
        if (lo[axis] > hi[axis]) lo[axis] = hi[axis] = 0;
    const btScalar across = std::max({hi.x() - lo.x(), hi.y() - lo.y(), btScalar(1e-3f)});
    cellSize_ = across / kCellsAcross;
    originX_ = lo.x();
    originY_ = lo.y();
    columns_ = std::clamp(int(std::ceil((hi.x() - lo.x()) / cellSize_)), 1, kCellsAcross);
    rows_ = std::clamp(int(std::ceil((hi.y() - lo.y()) / cellSize_)), 1, kCellsAcross);
    cells_.resize(size_t(columns_ * rows_));
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Range r = rangeOf(shapes[i].aabbMin, shapes[i].aabbMax);
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                cells_[size_t(y * columns_ + x)].push_back(std::uint32_t(i));
    }
}

ShapeGrid::Range ShapeGrid::rangeOf(const btVector3& lo, const btVector3& hi) const {
    return {cellOf(lo.x(), originX_, cellSize_, columns_),
            cellOf(hi.x(), originX_, cellSize_, columns_),
            cellOf(lo.y(), originY_, cellSize_, rows_), cellOf(hi.y(), originY_, cellSize_, rows_)};
}

}  // namespace engine::shapes
