/*
 * Splits a range of rows into contiguous bands and runs them in parallel, with the calling thread
 * taking the first band and a helper thread each of the others. Small jobs run directly on the
 * caller.
 */
#include "engine/render/RowBands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

namespace {

/// Below this much work a thread costs more than it saves.
constexpr long kPixelsPerBand = 32 * 1024;
constexpr unsigned kMostBands = 8;

}  // namespace

void inBands(int y0, int y1, long pixelsPerRow, const std::function<void(int, int)>& rows) {
    if (y1 <= y0) return;
    const long work = long(y1 - y0) * std::max(pixelsPerRow, 1l);
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    // The smallest limit wins: 1080 rows of 100 pixels are 108000 pixels, enough for 3 bands even
    // on 8 cores. Work under one band's worth gives 0 and takes the direct path.
    const int bands =
        int(std::min({long(std::min(cores, kMostBands)), work / kPixelsPerBand, long(y1 - y0)}));
    if (bands <= 1) {
        rows(y0, y1);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(bands - 1));
    // Multiplying before dividing spreads the remainder and makes the last band end exactly at
    // `y1`: 10 rows in 3 bands start at 0, 3 and 6 and end at 10.
    const auto bandStart = [&](int band) { return y0 + int(long(y1 - y0) * band / bands); };
    for (int band = 1; band < bands; ++band) {
        try {
            helpers.emplace_back(rows, bandStart(band), bandStart(band + 1));
        } catch (const std::system_error&) {
            rows(bandStart(band), bandStart(band + 1));  // no thread to spare: this one does it
        }
    }
    rows(y0, bandStart(1));
    // The helpers use the caller's data, and destroying a thread that was not joined ends the
    // program.
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace engine
