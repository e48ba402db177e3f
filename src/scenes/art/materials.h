#pragma once

#include <cstdint>

#include "scenes/art/Canvas.h"

namespace art {

/// Surface looks shared by the table, the rails and the menu background. Coordinates are
/// in pixels of the picture being made, so the grain keeps its size at every resolution.

/// Cloth of colour `felt` at pixel (x, y): a fine weave grain and slow mottling, lit by
/// `light` (1 = as given).
Rgba feltAt(const Rgba& felt, int x, int y, float light, std::uint32_t seed);

/// Varnished wood of tone `wood`, its grain running along `along` (pixels along the board)
/// with `across` measured over the board's width.
Rgba woodAt(const Rgba& wood, float along, float across, std::uint32_t seed);

}  // namespace art
