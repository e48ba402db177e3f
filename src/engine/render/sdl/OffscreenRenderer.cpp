/*
 * Owns a memory surface, a software renderer drawing into it and a Painter using that renderer,
 * built in this order and torn down in reverse. Each render first matches the surface to the
 * runtime's screen size, then draws; pixel and writePng read the surface afterwards.
 */
#include "engine/render/sdl/OffscreenRenderer.h"

#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/render/sdl/Resample.h"

namespace engine::sdl {

OffscreenRenderer::OffscreenRenderer(int width, int height) { create(width, height); }

OffscreenRenderer::~OffscreenRenderer() { destroy(); }

bool OffscreenRenderer::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::print("render: offscreen picture of ", width, "x", height, " pixels refused");
        return false;
    }
    // ARGB8888: the order SDL's software blitters are quickest with.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // Catches a failed surface too, as the renderer is then never created.
    if (!renderer_) {
        Log::print("render: no offscreen renderer: ", SDL_GetError());
        destroy();
        return false;
    }
    painter_ = std::make_unique<Painter>(renderer_);
    return true;
}

// Clearing the pointers makes a second call harmless, as when the destructor runs after a failed
// create.
void OffscreenRenderer::destroy() {
    painter_.reset();  // its uploads belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

void OffscreenRenderer::render() {
    const Runtime& rt = Runtime::current();
    // A resize replaces the surface and the painter with it. After a failed create there is no
    // surface, so later frames do not try again.
    if (surface_ && (surface_->w != rt.screenWidth() || surface_->h != rt.screenHeight())) {
        destroy();
        create(rt.screenWidth(), rt.screenHeight());
    }
    if (!painter_) return;
    painter_->draw();
    // SDL may queue draw commands; flushing makes the surface hold the finished frame before it is
    // read.
    SDL_RenderFlush(renderer_);
}

std::uint32_t OffscreenRenderer::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    // The pitch counts bytes and may include padding, so rows are stepped in bytes.
    const auto* row =
        static_cast<const std::uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch;
    const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
    return toArgb(argb);  // the same swap of red and blue turns it back
}

bool OffscreenRenderer::writePng(const std::string& path) const {
    if (!surface_) return false;
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        Log::print("render: cannot write ", path, ": ", IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine::sdl
