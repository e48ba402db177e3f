#pragma once

#include <memory>

#include "engine/render/Texture.h"

/// Pictures of the loading screen and the menu, made once per run and shared.
namespace menuPictures {

/// The pool hall behind the menus: a dark wall under hanging lamps, wood panelling and the
/// near end of a lit table at the bottom (1600 x 720, wide enough for any phone).
std::shared_ptr<engine::Texture> hall();
/// A soft top-lit sheen for buttons and cards: white at the top to grey at the bottom with
/// a bright band under the top edge (tint it with the control's colour).
std::shared_ptr<engine::Texture> gloss();
/// A round soft white glow fading to nothing at the edge (behind the title, on lamps).
std::shared_ptr<engine::Texture> glow();

}  // namespace menuPictures
