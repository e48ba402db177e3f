/*
 * Keeps a copy of one screen area in a texture so that it can be put back without drawing it
 * again. `take` reads the pixels from the target, `holds` tells whether the copy fits an area and
 * layer, and `restore` copies it back. Call `restore` only after `holds` has said yes, since it
 * checks nothing itself.
 */
#include "engine/render/sdl/Backdrop.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine::sdl {

Backdrop::~Backdrop() {
    if (texture_) SDL_DestroyTexture(texture_);
}

bool Backdrop::holds(const SDL_Rect& area, std::size_t layer) const {
    return held_ && layer == layer_ && SDL_RectEquals(&area, &area_);
}

void Backdrop::restore() { SDL_RenderCopy(target_, texture_, nullptr, &area_); }

void Backdrop::take(const SDL_Rect& area, std::size_t layer) {
    // Cleared first, so that each early return below leaves no backdrop held rather than a stale
    // one.
    held_ = false;
    if (std::size_t(area.w) * std::size_t(area.h) > kLargest) return;
    if (area.w != width_ || area.h != height_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     area.w, area.h);
        // After a failure the size is 0, so the next `take` of a real area tries to create the
        // texture again.
        width_ = texture_ ? area.w : 0;
        height_ = texture_ ? area.h : 0;
        if (!texture_) {
            Log::print("render: cannot keep a ", area.w, "x", area.h,
                       " backdrop: ", SDL_GetError());
            return;
        }
        // The copy must replace what is on the target, alpha included, not blend over it.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    std::vector<std::uint32_t> pixels(std::size_t(area.w) * std::size_t(area.h));
    // Reading flushes what is queued, so the pixels are those drawn so far.
    if (SDL_RenderReadPixels(target_, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), area.w * 4) !=
            0 ||
        SDL_UpdateTexture(texture_, nullptr, pixels.data(), area.w * 4) != 0)
        return;
    area_ = area;
    layer_ = layer;
    held_ = true;
}

}  // namespace engine::sdl
