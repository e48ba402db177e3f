#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/ui/shownGraphics.h"

namespace engine {

class Graphic;
class Runtime;

/// Tells a window what of the frame it is about to draw would look different from the one it
/// showed last, so that a still table or menu costs no drawing and a glow beating on a still
/// table costs the glow's square. It compares digests of everything the painter reads: the
/// screen's size, the main camera, every enabled renderer of an active object with its world
/// pose (by its change stamp: a pose written away and back counts as changed), the pointer, and
/// every interface graphic that can show (`shownGraphics`) with its rectangle. Pictures count by
/// identity and `version`. A false "changed" costs some drawing; anything drawn from state left out
/// of the digests would freeze on screen, so what the painter reads must be added here too.
class RedrawWatch {
public:
    /// Screen pixels from the top-left corner.
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
    };
    /// What to draw again: nothing, `area` alone, or the whole screen. Drawn in part, the
    /// interface graphics before `firstChanged` (in `placed` order) and the scene are as they
    /// were in the last frame.
    struct Change {
        bool whole = false;
        Area area;
        std::size_t firstChanged = 0;
        /// Drawn in part, and every graphic that changed differs in its colour alone: a
        /// fade or a pulse in place, which a window may show at a calmer rate.
        bool tintsOnly = false;
        bool any() const { return whole || !area.empty(); }
    };
    /// The screen pixels a shown text's picture covers as it would be drawn now; a text may
    /// reach past its rectangle. Without it, any change of a text redraws the whole screen.
    using TextBox = std::function<Area(const PlacedGraphic&)>;

    /// What the current scene would draw differently from the last call (the whole screen
    /// the first time, or after `invalidate`); the caller then draws at least that. Only an
    /// interface image or text that changed in place (its look, its rectangle) gives an area:
    /// an image draws nothing outside its rectangle, a text nothing outside its rectangle
    /// and the box `textBox` tells (texts count as the whole screen without one). Any other
    /// change is the whole screen.
    Change change(Runtime& rt);
    void measureTextsWith(TextBox textBox) { textBox_ = std::move(textBox); }
    /// The next `change` is the whole screen: the window's pixels were lost or resized.
    void invalidate() { scene_.reset(); }
    /// The interface graphics the last `change` found shown, placed as they are to be drawn.
    const std::vector<PlacedGraphic>& placed() const { return placed_; }

private:
    struct Shown {
        const Graphic* graphic;
        std::uint64_t digest;  ///< all that drawing reads of it but its colour
        Color color;
        Area area;
        bool boxed;  ///< draws only inside `area`
    };
    TextBox textBox_;
    std::optional<std::uint64_t> scene_;
    std::vector<Shown> graphics_;
    std::vector<PlacedGraphic> placed_;
};

}  // namespace engine
