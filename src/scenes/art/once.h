#pragma once

#include <memory>

#include "engine/render/Texture.h"

namespace art {

/// The picture `paint` makes, painted the first time it is asked for and shared by every
/// later caller for the run (a picture shown many times, or in every level, costs one copy).
std::shared_ptr<engine::Texture> once(std::shared_ptr<engine::Texture> (*paint)());

}  // namespace art
