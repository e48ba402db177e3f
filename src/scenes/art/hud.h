#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace art {

/// Pictures for the match screen's controls and the menus.

/// A rounded rectangle of `color` (its alpha kept, so panels can be translucent), lighter at
/// the top, with a light inner edge and a dark outer border. Sizes are clamped to 2..4096
/// and the radius to half the shorter side.
std::shared_ptr<engine::Texture> roundedPanel(int width, int height, float radius,
                                              engine::Color color);
/// The same panel, its size known at once and its pixels painted when it is first shown
/// (many panels belong to cards that stay hidden).
std::shared_ptr<engine::Texture> roundedPanelWhenShown(int width, int height, float radius,
                                                       engine::Color color);

/// The power bar's vertical track (64 x 512): a dark frame around a glossy channel running
/// from green at the top (no pull) through yellow to red at the bottom (full pull), with a
/// tick every tenth.
std::shared_ptr<engine::Texture> powerBarTexture();
/// The handle dragged along the power bar: a metal pill with grip grooves (128 x 64).
std::shared_ptr<engine::Texture> powerKnob();

/// A white ring (256 x 256, outer radius 126, inner 100) with a little relief, to be tinted
/// and drawn with a radial fill for the turn clocks.
std::shared_ptr<engine::Texture> clockRing();

/// A soft white dot fading to transparent at the edge (128 x 128).
std::shared_ptr<engine::Texture> glow();

/// A ribbed wheel seen edge on (64 x 256): ridges across it, shaded round at the sides. It
/// tiles vertically, so scrolling its texture offset turns the fine-aim wheel.
std::shared_ptr<engine::Texture> aimStrip();

/// The menu's backdrop: a dark panelled wall behind a pool table's rail and cloth, lit by a
/// warm lamp from above, with a vignette. Sizes are clamped to 2..4096.
std::shared_ptr<engine::Texture> menuBackground(int width, int height);

/// A vertical glass channel for the potted balls (64 x 512): clear in the middle, its walls
/// catching the light at both sides. It tiles vertically.
std::shared_ptr<engine::Texture> tubeTexture();

}  // namespace art
