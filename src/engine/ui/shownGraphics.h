#pragma once

#include <vector>

#include "engine/ui/UI.h"

namespace engine {

/// The interface graphics that can show, in drawing order: the active ones (as
/// `UiInput::drawOrder`) less those drawn before the last opaque picture that covers the
/// whole screen (an image, unrounded and unswept, at full opacity, whose picture has no
/// transparent pixel), which hides them wholly. Drawing and the redraw watch use it;
/// pointer input does not (a hidden element is found under its cover anyway).
std::vector<Graphic*> shownGraphics();

/// A shown graphic with what drawing reads of its place, found once a frame for the redraw
/// watch and the painter both.
struct PlacedGraphic {
    Graphic* graphic;
    Image* image;  ///< the graphic as an image, or nullptr
    Text* text;    ///< the graphic as a text, or nullptr
    bool placed;   ///< it has a RectTransform (an unplaced graphic is not drawn)
    Rect rect;     ///< on screen, origin bottom-left
    float scale;   ///< its canvas's scale factor
    bool pressed;  ///< a button on its object is held down
};
/// `shownGraphics`, in the same order, placed.
std::vector<PlacedGraphic> placedShownGraphics();

}  // namespace engine
