#pragma once

#include <cstdint>

#include "scenes/art/Canvas.h"

namespace art {

/// Surface looks shared by the table, the rails and the menu background. Coordinates are
/// in pixels of the picture being made, so the grain keeps its size at every resolution.
/// A picture painted coarser than the one its grain is laid out for passes places in that
/// finer picture: its finest grain then looks as in a smaller copy of the fine picture.

/// Cloth of colour `felt` at pixel (x, y): a fine weave grain and slow mottling, lit by
/// `light` (1 = as given).
Rgba feltAt(const Rgba& felt, int x, int y, float light, std::uint32_t seed);
/// The same cloth over the square of `footprint` fine pixels (1 or more) from `corner`, its
/// weave averaged over the fine pixels it covers.
Rgba feltAt(const Rgba& felt, engine::Vec2 corner, float footprint, float light,
            std::uint32_t seed);

/// Varnished wood of tone `wood`, its grain running along `along` (pixels along the board)
/// with `across` measured over the board's width; `fine` (0 to 1) is the share of a pixel
/// one fine pixel covers across, the fibres as faint as a smaller copy averages them.
Rgba woodAt(const Rgba& wood, float along, float across, std::uint32_t seed, float fine = 1.f);

}  // namespace art
