#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "engine/physics/ShapeGrid.h"

using namespace engine;
using namespace engine::shapes;

namespace {

WorldShape boxAt(btVector3 lo, btVector3 hi) {
    const btVector3 c = (lo + hi) * 0.5f;
    return makeBox(c, btMatrix3x3::getIdentity(), (hi - lo) * 0.5f);
}

// The contact stepping tries a ball only against the shapes the grid hands it: every shape
// whose bounds meet the ball's must be among them, each once, wherever it lies (on a table,
// far off it, huge, or a speck), or a ball would pass through a cushion.
TEST(PhysicsShapeGrid, HandsOverEveryShapeWhoseBoundsMeetTheBoxOnce) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> table(-7, 7), size(0.01f, 1.5f);
    std::vector<WorldShape> shapes;
    for (int i = 0; i < 60; ++i) {
        const btVector3 lo(table(random), table(random), -0.2f);
        shapes.push_back(boxAt(lo, lo + btVector3(size(random), size(random), 0.5f)));
    }
    shapes.push_back(boxAt({-1e6f, -1e6f, -1}, {1e6f, 1e6f, 0}));  // a floor under everything
    shapes.push_back(boxAt({40, 40, 0}, {41, 41, 1}));             // far off the table
    shapes.push_back(makeSphere({-30, 2, 0}, 1e-6f));              // a speck
    ShapeGrid grid;
    grid.build(shapes);

    std::uniform_real_distribution<float> anywhere(-45, 45), reach(0, 3);
    for (int q = 0; q < 2000; ++q) {
        const btVector3 lo(anywhere(random), anywhere(random), 0);
        const btVector3 hi = lo + btVector3(reach(random), reach(random), 0.3f);
        std::multiset<size_t> visited;
        grid.forEachNear(lo, hi, [&](size_t i) { visited.insert(i); });
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (aabbOverlap(lo, hi, shapes[i].aabbMin, shapes[i].aabbMax))
                EXPECT_EQ(visited.count(i), 1u) << "shape " << i << ", query " << q;
            else
                EXPECT_LE(visited.count(i), 1u) << "shape " << i << ", query " << q;
        }
    }
}

TEST(PhysicsShapeGrid, TakesBoundsThatAreNotNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<WorldShape> shapes = {boxAt({0, 0, 0}, {1, 1, 1}), makeSphere({nan, 0, 0}, 1),
                                      makeSphere({inf, -inf, 0}, 1)};
    ShapeGrid grid;
    grid.build(shapes);
    int visits = 0;
    grid.forEachNear({nan, nan, nan}, {nan, nan, nan}, [&](size_t) { ++visits; });
    grid.forEachNear({-inf, -inf, -inf}, {inf, inf, inf}, [&](size_t) { ++visits; });
    EXPECT_GE(visits, 3);  // the unbounded box meets every shape
}

}  // namespace
