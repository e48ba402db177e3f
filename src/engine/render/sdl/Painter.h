#pragma once

#include <SDL.h>

#include "engine/render/Renderers.h"
#include "engine/render/sdl/BallPainter.h"
#include "engine/render/sdl/FlatPainter.h"
#include "engine/render/sdl/Geometry.h"
#include "engine/render/sdl/LinePainter.h"
#include "engine/render/sdl/TextCache.h"
#include "engine/render/sdl/TextureCache.h"
#include "engine/ui/UI.h"
#include "engine/ui/shownGraphics.h"

namespace engine::sdl {

/// Draws the running scene onto an SDL renderer (a window's or the offscreen one): the main
/// camera's background, every active renderer in draw order (sorting layer, then sorting
/// order, then farther first), then the canvases' graphics back to front. The target is not
/// owned and must stay the same renderer for the painter's life (its uploads belong to it).
class Painter {
public:
    explicit Painter(SDL_Renderer* target);
    /// Draws one frame of the current runtime; the caller presents it. `placed` is the
    /// interface as `placedShownGraphics` found it this frame, when the caller has it.
    void draw(const std::vector<PlacedGraphic>* placed = nullptr);
    /// The two parts of a frame `draw` draws, for a window that keeps what lies under a
    /// changing graphic: the background, the scene and `placed` before `layer`, then `placed`
    /// from `layer` up. Both keep to the clip rectangle.
    void drawUnder(const std::vector<PlacedGraphic>& placed, std::size_t layer);
    void drawFrom(const std::vector<PlacedGraphic>& placed, std::size_t layer);
    /// The target pixels a shown text's picture covers as `draw` would draw it now (empty
    /// when it draws nothing).
    SDL_Rect textBox(const PlacedGraphic& placed);

private:
    /// World to target pixels through the main camera (origin top-left, y down).
    struct View {
        Vec3 camera;
        float pixelsPerUnit = 1;
        float width = 0, height = 0;
        SDL_FPoint toPixels(const Vec3& world) const {
            return {(world.x - camera.x) * pixelsPerUnit + width * 0.5f,
                    height * 0.5f - (world.y - camera.y) * pixelsPerUnit};
        }
    };

    void drawScene(const View& view);
    void drawSprite(SpriteRenderer& sprite, const View& view);
    void drawMesh(MeshRenderer& mesh, const View& view);
    void drawSphere(MeshRenderer& mesh, const View& view);
    void drawLine(LineRenderer& line, const View& view);
    /// `owner`'s picture on the rectangle `size` centred on its object, tinted by `tint`.
    void drawPicture(Renderer& owner, Vec2 size, const std::shared_ptr<Texture>& picture,
                     const Color& tint, bool flipX, const View& view);
    /// A picture painted at `dst`'s size with its tint and cuts, and copied there unscaled.
    void drawFlat(Object& owner, const SDL_Rect& dst, const std::shared_ptr<Texture>& picture,
                  const Color& tint, float cornerRadius, float fill, bool mirrorX, bool mirrorY);
    /// Black bars outside the landscape band of a screen too narrow for the game's layouts.
    void drawLetterbox(float screenHeight);
    void drawInterface(float screenHeight, const std::vector<PlacedGraphic>& graphics,
                       std::size_t from, std::size_t to);
    void drawImage(Image& image, const SDL_FRect& rect, float scale, Color color);
    void drawText(const Text& text, const SDL_FRect& rect, float scale);
    /// The text's picture and where it goes (`dst`) on `rect`; nullptr when it draws nothing.
    const TextImage* placeText(const Text& text, const SDL_FRect& rect, float scale, SDL_Rect& dst);
    /// Draws and empties `triangles_` with `texture` (nullptr: flat colours).
    void flush(SDL_Texture* texture);

    SDL_Renderer* target_;
    SDL_Point output_{};  ///< the target's size in pixels this frame
    TextureCache textures_;
    TextCache texts_;
    BallPainter balls_;
    PaintedCache<FlatLook> flats_;
    PaintedCache<LineLook> lines_;
    Triangles triangles_;
};

}  // namespace engine::sdl
