#pragma once

#include <memory>

#include "engine/render/Texture.h"

namespace art {

/// Icons for the match screen and the menus: 128 x 128, transparent around the shape,
/// which fills the picture with a small margin.

/// A round dark button with two white bars.
std::shared_ptr<engine::Texture> pauseIcon();
/// A glossy red heart (the lives counter).
std::shared_ptr<engine::Texture> heartIcon();
/// The same heart cracked in two, its halves leaning apart (a life just lost).
std::shared_ptr<engine::Texture> heartBrokenIcon();
/// A gold coin with a raised rim and an embossed star.
std::shared_ptr<engine::Texture> coinIcon();
/// A white-gloved hand pointing up (the ball-in-hand marker).
std::shared_ptr<engine::Texture> handIcon();
/// A padlock with a steel shackle and a gold body (a locked level).
std::shared_ptr<engine::Texture> lockIcon();
/// A faceted gold star.
std::shared_ptr<engine::Texture> starIcon();

}  // namespace art
