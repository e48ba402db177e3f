#pragma once

#include <vector>

namespace engine {

class Graphic;

/// The interface graphics that can show, in drawing order: the active ones (as
/// `UiInput::drawOrder`) less those drawn before the last opaque picture that covers the
/// whole screen (an image, unrounded and unswept, at full opacity, whose picture has no
/// transparent pixel), which hides them wholly. Drawing and the redraw watch use it;
/// pointer input does not (a hidden element is found under its cover anyway).
std::vector<Graphic*> shownGraphics();

}  // namespace engine
