#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace art {

/// Pictures of the online match.

/// How a player's avatar looks, picked from the account name alone, so that both devices of
/// a match (and every match after it) show the same one without sending a picture.
struct AvatarLook {
    engine::Color base;   ///< the disc's colour
    engine::Color motif;  ///< the lighter tone of the shape drawn on it
    int shape = 0;        ///< one of kAvatarShapes
};
inline constexpr int kAvatarShapes = 4;

AvatarLook avatarLook(const std::string& name);

/// The avatar disc (128 x 128): the look's colour in a soft gradient with its shape (a
/// diagonal band, a ring, four dots or a star) laid over it and a dark rim, transparent round
/// the disc. The player's initial is drawn over it as text.
std::shared_ptr<engine::Texture> avatarPicture(const AvatarLook& look);

/// The initial shown on the avatar: the name's first character (a whole UTF-8 sequence),
/// upper-cased when it is a Latin letter; "?" for an empty name.
std::string avatarInitial(const std::string& name);

/// The tail of a chat bubble (64 x 32): a white triangle pointing up, to be tinted as the
/// bubble is.
std::shared_ptr<engine::Texture> speechTail();

}  // namespace art
