#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/Runtime.h"
#include "engine/render/sdl/Painter.h"

namespace engine::sdl {

/// Draws the running scene into a picture in memory through SDL's software renderer, so it
/// needs no display: screenshots, tests and benchmarks. The picture follows the runtime's
/// screen size.
class OffscreenRenderer : public RenderBackend {
public:
    OffscreenRenderer(int width, int height);
    ~OffscreenRenderer() override;
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    /// False when SDL could not make the picture or its renderer (logged).
    bool valid() const { return painter_ != nullptr; }
    void render() override;

    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    /// A pixel of the last frame, packed 0xAABBGGRR like engine textures; row 0 at the top.
    std::uint32_t pixel(int x, int y) const;
    /// Writes the last frame as a PNG; false (logged) when it cannot.
    bool writePng(const std::string& path) const;

private:
    bool create(int width, int height);
    void destroy();

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
};

}  // namespace engine::sdl
