#pragma once

#include <memory>

#include "engine/render/Texture.h"

namespace art {

/// Cue pictures, lying horizontally with the tip at the right end (1024 x 32, transparent
/// around the tapered outline). From the tip: blue chalked tip, white ferrule, maple shaft,
/// joint collar, a decorated forearm, the grip wrap, the butt sleeve and a rubber bumper.
/// Each index has its own woods, inlays, wrap and rings.

inline constexpr int kCueTextureWidth = 1024;
inline constexpr int kCueTextureHeight = 32;

/// How many distinct cues there are; indices run from 0 to cueCount() - 1.
int cueCount();
/// The picture of cue `index`; indices outside the range wrap around.
std::shared_ptr<engine::Texture> cueTexture(int index);

}  // namespace art
