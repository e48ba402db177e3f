#include "engine/render/sdl/WindowRenderer.h"

#include "engine/core/Log.h"

namespace engine::sdl {

WindowRenderer::WindowRenderer(SDL_Renderer* target)
    : target_(target), painter_(target), backdrop_(target) {
    // A renderer with a back buffer of its own (OpenGL) leaves it undefined after showing it,
    // so only the software renderer may draw part of a frame over the last one.
    SDL_RendererInfo info;
    keepsPixels_ = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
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
    SDL_RenderPresent(target_);
    if (!shownOnce_) Log::print("window: first frame shown");
    shownOnce_ = true;
}

}  // namespace engine::sdl
