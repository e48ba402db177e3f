#pragma once

#include <SDL.h>

#include <vector>

#include "engine/render/sdl/PaintedCache.h"

namespace engine::sdl {

/// A polyline as it is painted: its points in pixels from the picture's top-left corner,
/// `width` pixels wide, in `color`, closed from the last point to the first when `loop`. The
/// picture is cut at `clip` pixels from its corner (the rest of the target).
struct LineLook {
    std::vector<SDL_FPoint> points;
    float width = 0;
    SDL_Color color{255, 255, 255, 255};
    bool loop = false;
    SDL_Point clip{0, 0};
    bool operator==(const LineLook& o) const;
};

/// The top-left pixel of the picture that holds a line through `points` (target pixels)
/// `width` pixels wide, with its soft edge, but not left of or above the target.
SDL_Point lineCorner(const std::vector<SDL_FPoint>& points, float width);

/// Paints `look` in one piece: every pixel takes the line's colour at the share of it that
/// lies within half the width of the nearest segment, so the line has a one-pixel soft edge,
/// round joins and ends, and no pixel is drawn twice where segments meet. A line thinner
/// than a pixel is painted one pixel wide and fainter.
void paintLine(const LineLook& look, Painted& out);

}  // namespace engine::sdl
