#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace art {

/// Ball pictures. Every function makes a new picture; callers make each once and keep it.
///
/// `ballTexture` is the surface of a ball as an equirectangular picture, 2:1. In the ball's
/// own axes (x right, y up, z into the table, as the engine's), a unit direction d lies at
///   longitude = atan2(d.z, d.x)   (column u = (longitude + pi) / 2pi of the width)
///   latitude  = asin(d.y)         (row v = (pi/2 - latitude) / pi of the height, top = +y)
/// so the poles are on the ball's y axis and the picture reads unmirrored from outside.
/// Stripes run round the equator; the number sits in a white circle on the equator at
/// longitude 0 (+x, the middle column) and again at longitude 180 (-x, the edge columns),
/// upright with +y up. The cue ball carries six small red dots on its axes instead.

inline constexpr int kBallTextureWidth = 512;
inline constexpr int kBallTextureHeight = 256;

/// The two looks of the balls. `colourBlind` keeps every ball apart for a player who tells
/// red from green poorly (deuteranopes, protanopes): its colours differ in lightness and in
/// blue against yellow, the two things such a player still sees, and its stripes wear a
/// narrower band, so that a stripe shows more white than a solid however it lies. The cue
/// ball is the same in both.
enum class BallSet { standard, colourBlind };

/// Surface picture of ball `number`: 0 the cue ball, 1 to 8 solids, 9 to 15 stripes.
/// Numbers outside 0 to 15 give the cue ball. `width` (8 to kBallTextureWidth texels, the
/// height half of it) suits the ball's size on screen: about 2 pi times its radius in pixels.
std::shared_ptr<engine::Texture> ballTexture(int number, BallSet set = BallSet::standard,
                                             int width = kBallTextureWidth);

/// The ball's main colour (white for the cue ball; 9 to 15 repeat 1 to 7).
engine::Color ballColor(int number, BallSet set = BallSet::standard);

/// The ball's colour lightened, hue kept, until it stands out on every cloth: the colour of
/// the path line of a struck ball (a relative luminance of at least 0.8, 3:1 against the
/// brightest cloth).
engine::Color pathLineColor(int number);

/// The turn that shows a ball's number (on its x axis) to a viewer looking along +z, upright,
/// then rolled `rollDegrees` about the line of sight and tipped `tipDegrees` away from it
/// toward the screen direction `tipTowardDegrees`. A tip up to 25 degrees keeps the whole
/// number circle in view.
engine::Quat numberTowardViewer(float rollDegrees, float tipDegrees, float tipTowardDegrees);

/// A soft round black shadow, alpha fading to nothing at the edge (128 x 128).
std::shared_ptr<engine::Texture> ballShadow();

/// Drawn over every ball at the ball's size: darkening away from a light at the top left, a
/// white specular spot there, a faint bounce light at the bottom right and a thin light rim
/// at the silhouette, which keeps the darkest ball apart from the darkest cloth and a ball
/// apart from cloth of its own colour. Transparent outside the disc (256 x 256).
std::shared_ptr<engine::Texture> ballHighlight();

/// The cue ball face seen head on, shaded, with cross-hairs and a ring at half the radius,
/// for the enlarged spin selector (512 x 512, the ball filling it).
std::shared_ptr<engine::Texture> spinBallIcon();

}  // namespace art
