#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/PaintedCache.h"
#include "engine/render/sdl/TextureCache.h"

namespace engine::sdl {

/// A ball seen by the camera: a disc of `radius` pixels centred at `centre` (target pixels,
/// origin top-left) showing the half of a sphere turned by `rotation` that faces the viewer,
/// its surface picture laid out as MeshRenderer documents, lit from the top left.
struct SphereLook {
    SDL_FPoint centre{0, 0};
    float radius = 0;
    Quat rotation;
    Color tint;
    /// 0: flat colour; 1: full Lambert shading from the top-left light.
    float shading = 1.f;
};

/// The top-left pixel of the square that holds the ball and its soft edge.
SDL_Point ballCorner(const SphereLook& look);

/// Shades the square of pixels from `ballCorner(look)` that holds the ball: the point of the
/// sphere behind each pixel's centre samples `picture` (bilinear, round the picture's left and
/// right edges), lit and tinted, then `overlay` (stretched over the disc's square) is laid
/// over it; the alpha is the pixel's coverage of the disc (a one-pixel soft edge). A picture
/// of width 0 gives a plain white surface under the tint; an overlay of width 0 adds nothing.
void shadeBall(const SphereLook& look, const Pixels& picture, const Pixels& overlay, Painted& out);

/// Draws spheres, shaded on the CPU: SDL's software renderer samples triangles without
/// filtering and pays per triangle, while a ball is a few hundred pixels. A ball at rest
/// keeps its picture. The renderer's overlay is part of that picture, so it always sits
/// exactly on the ball.
class BallPainter {
public:
    BallPainter(SDL_Renderer* target, TextureCache& pictures)
        : pictures_(pictures), cache_(target) {}
    void draw(MeshRenderer& mesh, const SphereLook& look);
    void endFrame() { cache_.endFrame(); }

private:
    struct Look {
        SDL_FPoint inSquare{0, 0};  ///< the centre from the square's corner
        float radius = 0;
        Quat rotation;
        Color tint;
        float shading = 0;
        const Texture* picture = nullptr;
        const Texture* overlay = nullptr;
        int pictureWidth = 0, overlayWidth = 0;  ///< the resolutions sampled
        std::uint64_t versions = 0;
        bool operator==(const Look& o) const {
            return inSquare.x == o.inSquare.x && inSquare.y == o.inSquare.y && radius == o.radius &&
                   rotation == o.rotation && tint == o.tint && shading == o.shading &&
                   picture == o.picture && overlay == o.overlay && pictureWidth == o.pictureWidth &&
                   overlayWidth == o.overlayWidth && versions == o.versions;
        }
    };

    TextureCache& pictures_;
    PaintedCache<Look> cache_;
};

}  // namespace engine::sdl
