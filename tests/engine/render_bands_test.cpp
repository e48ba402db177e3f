/*
 * Checks that inBands splits a row range without gaps or overlaps, whether the work is empty, tiny
 * or large.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/render/RowBands.h"

namespace {

TEST(RenderBands, EveryRowIsGivenToExactlyOneBand) {
    struct Work {
        int rows;
        long pixelsPerRow;
    };
    for (const Work& w : {Work{0, 10}, Work{1, 1}, Work{7, 1'000'000}, Work{1000, 1000}}) {
        std::vector<std::atomic<int>> hits(size_t(w.rows));
        // Rows start at 5, not 0, so bands must honour the offset: 7 rows cover 5 to 11.
        engine::inBands(5, 5 + w.rows, w.pixelsPerRow, [&](int from, int to) {
            for (int y = from; y < to; ++y) ++hits[size_t(y - 5)];
        });
        for (int y = 0; y < w.rows; ++y)
            EXPECT_EQ(hits[size_t(y)].load(), 1) << "row " << y << " of " << w.rows;
    }
}

}  // namespace
