#pragma once

#include <SDL.h>

#include "engine/app/Runtime.h"
#include "engine/render/RedrawWatch.h"
#include "engine/render/sdl/Backdrop.h"
#include "engine/render/sdl/Painter.h"

namespace engine::sdl {

/// Draws the running scene into a window's renderer and shows it, only when it would look
/// different from what the window shows: a still picture is left as it is, and on a renderer
/// that keeps its pixels from one frame to the next (SDL's software renderer, drawing into the
/// window's own surface) a change that lies in one interface image's rectangle is drawn
/// there alone, over what lies under it kept from the last such frame (`Backdrop`), and only
/// that area is handed to the display. The target is not owned and must outlive this.
class WindowRenderer : public RenderBackend {
public:
    explicit WindowRenderer(SDL_Renderer* target);
    void render() override;
    /// The next frame is drawn whole whatever it shows: the window's pixels were lost or
    /// resized.
    void redrawAll() { watch_.invalidate(); }
    /// What the last `render` drew: nothing, part of the screen or the whole of it.
    const RedrawWatch::Change& lastDrawn() const { return lastDrawn_; }

private:
    /// Hands the frame drawn to the display: all of it, or the changed area alone.
    void show(const RedrawWatch::Change& change);

    SDL_Renderer* target_;
    Painter painter_;
    Backdrop backdrop_;
    RedrawWatch watch_;
    RedrawWatch::Change lastDrawn_;
    bool keepsPixels_ = false;
    bool shownOnce_ = false;
};

}  // namespace engine::sdl
