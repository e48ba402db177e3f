#pragma once

#include <cstddef>
#include <cstdint>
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
        bool any() const { return whole || !area.empty(); }
    };

    /// What the current scene would draw differently from the last call (the whole screen
    /// the first time, or after `invalidate`); the caller then draws at least that. Only an
    /// interface image that changed in place (its look, its rectangle) gives an area: it draws
    /// nothing outside its rectangle. Any other change is the whole screen.
    Change change(Runtime& rt);
    /// The next `change` is the whole screen: the window's pixels were lost or resized.
    void invalidate() { scene_.reset(); }
    /// The interface graphics the last `change` found shown, placed as they are to be drawn.
    const std::vector<PlacedGraphic>& placed() const { return placed_; }

private:
    struct Shown {
        const Graphic* graphic;
        std::uint64_t digest;
        Area area;
        bool boxed;  ///< draws only inside `area`
    };
    std::optional<std::uint64_t> scene_;
    std::vector<Shown> graphics_;
    std::vector<PlacedGraphic> placed_;
};

}  // namespace engine
