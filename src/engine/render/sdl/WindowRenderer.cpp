#include "engine/render/sdl/WindowRenderer.h"

#include "engine/core/Log.h"

namespace engine::sdl {

WindowRenderer::WindowRenderer(SDL_Renderer* target)
    : target_(target), painter_(target), backdrop_(target) {
    // A renderer with a back buffer of its own (OpenGL) leaves it undefined after showing it,
    // so only the software renderer may draw part of a frame over the last one.
    SDL_RendererInfo info;
    keepsPixels_ = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    watch_.measureTextsWith([this](const PlacedGraphic& placed) {
        const SDL_Rect box = painter_.textBox(placed);
        return RedrawWatch::Area{box.x, box.y, box.w, box.h};
    });
}

void WindowRenderer::render() {
    RedrawWatch::Change change = watch_.change(Runtime::current());
    if (!keepsPixels_ && change.any()) change.whole = true;
    lastDrawn_ = change;
    if (!change.any()) return;
    const std::vector<PlacedGraphic>& placed = watch_.placed();
    if (change.whole) {
        backdrop_.forget();
        painter_.draw(&placed);
    } else {
        // Everything is drawn as for a whole frame and SDL keeps to the area, so the pixels
        // there come out as a whole frame would have them. What lies under the first changed
        // graphic is as it was, so once kept it is copied back instead of drawn again.
        const SDL_Rect area{change.area.x, change.area.y, change.area.w, change.area.h};
        SDL_RenderSetClipRect(target_, &area);
        if (backdrop_.holds(area, change.firstChanged)) {
            backdrop_.restore();
        } else {
            painter_.drawUnder(placed, change.firstChanged);
            backdrop_.take(area, change.firstChanged);
        }
        painter_.drawFrom(placed, change.firstChanged);
        SDL_RenderSetClipRect(target_, nullptr);
    }
    show(change);
    if (!shownOnce_) Log::print("window: first frame shown");
    shownOnce_ = true;
}

void WindowRenderer::show(const RedrawWatch::Change& change) {
    // The software renderer draws straight into the window's surface; a frame drawn in part
    // is handed to the display for its area alone, not all of the window's pixels.
    SDL_Window* window = SDL_RenderGetWindow(target_);
    if (change.whole || !window) {
        SDL_RenderPresent(target_);
        return;
    }
    const SDL_Rect area{change.area.x, change.area.y, change.area.w, change.area.h};
    SDL_RenderFlush(target_);
    if (SDL_UpdateWindowSurfaceRects(window, &area, 1) != 0) SDL_RenderPresent(target_);
}

}  // namespace engine::sdl
