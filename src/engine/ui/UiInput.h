#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Graphic;

/// The pointer's way into the user interface, which takes it before scene shapes.
class UiInput {
public:
    /// A press: true when a UI element under the pointer takes it (a button under it is
    /// pressed).
    static bool press(Vec2 screen);
    /// The release of a press the UI took: clicks the pressed button if still over it.
    static void release(Vec2 screen);
    /// True when a UI element that takes the pointer lies under it.
    static bool over(Vec2 screen);
    /// Active graphics in drawing order (back to front), canvases by sorting order.
    static std::vector<Graphic*> drawOrder();
};

}  // namespace engine
