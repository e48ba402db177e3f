#pragma once

#include <functional>

namespace engine {

/// Calls `rows(from, to)` over bands of the rows [y0, y1) that together cover each row once,
/// several bands at a time on the processor's cores when the work (`pixelsPerRow` for each
/// row) is worth the threads. `rows` must only write the rows it is given and read what no
/// band writes; a picture made that way is the same however the rows are split. Returns
/// when every band is done.
void inBands(int y0, int y1, long pixelsPerRow, const std::function<void(int, int)>& rows);

}  // namespace engine
