/*
 * Draws a frame in strict back-to-front order: background, sorted scene, letterbox bars, then
 * interface graphics. Scene renderers and images are turned into pixel rectangles, mostly painted
 * by the caches at their exact size and copied; turned pictures go through SDL's filtering, and
 * skewed or tiled ones through `triangles_`, which `flush` draws and empties. `drawUnder` measures
 * the target into `output_`, which `drawFlat` later cuts against, so it has to run before
 * `drawFrom`. Each drawing path skips what misses the clip rectangle or leaves that to SDL, and
 * the caches end their frame only after an unclipped `draw`.
 */
#include "engine/render/sdl/Painter.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/shownGraphics.h"

namespace engine::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
/// How much darker a button's picture is drawn while it is held down.
constexpr float kPressedShade = 0.72f;
/// Lambert shading of a ball that also has a highlight picture (which carries most of it).
constexpr float kShadingUnderOverlay = 0.35f;
/// Pictures wider or taller than this many pixels are stretched by SDL instead of painted.
constexpr int kLargestPainted = 4096;

// Multiplies channel by channel, alpha included, so two half-transparent colours give 0.5 * 0.5 =
// 0.25.
Color tinted(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// Tints an upload for one draw; opaque pictures drawn opaque skip blending.
void prepare(const Upload& up, const Color& tint) {
    const SDL_Color c = toSdl(tint);
    // These settings stay on the texture after the draw, so all three are set every time;
    // otherwise the tint of the previous draw would carry over.
    SDL_SetTextureColorMod(up.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(up.texture, c.a);
    SDL_SetTextureBlendMode(up.texture,
                            up.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

/// The whole pixels a rectangle covers, its edges rounded to the nearest pixel boundary.
SDL_Rect snapped(const SDL_FRect& r) {
    // Edges are rounded, not the size, so rectangles that share an edge still meet without a gap.
    // With x = 10.4 and w = 5.2 the edges go to 10 and 16, giving 6 pixels where rounding the
    // width alone would give 5.
    const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
    const int x1 = int(std::lround(r.x + r.w)), y1 = int(std::lround(r.y + r.h));
    // A sliver whose edges round to the same pixel still gets one pixel.
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

/// True when `q` turns only about the view axis; `degrees` is then that angle.
bool onlyTurnsAboutZ(const Quat& q, float& degrees) {
    // With x and y near zero the quaternion is (0, 0, sin(half), cos(half)), so the angle is twice
    // the arc tangent: z = w = 0.707 gives 45 degrees, doubled to 90. The result spans -360 to
    // 360, and `degrees` is left untouched when this returns false.
    if (std::fabs(q.x) > 1e-4f || std::fabs(q.y) > 1e-4f) return false;
    degrees = 2.f * std::atan2(q.z, q.w) * 180.f / kPi;
    return true;
}

// The sort keys of one renderer, read once before sorting so that the comparison needs no layer
// lookup by name.
struct DrawItem {
    Renderer* renderer;
    int layer;
    int order;
    float z;
};

/// A partial redraw keeps to the clip rectangle: what lies wholly outside it would leave no
/// pixel, so it is not drawn (nor painted) at all.
bool outsideClip(SDL_Renderer* target, const SDL_Rect& bounds) {
    // Without clipping SDL reports an empty rectangle, which intersects nothing, so everything
    // would count as outside if this were not asked first.
    if (!SDL_RenderIsClipEnabled(target)) return false;
    SDL_Rect clip;
    SDL_RenderGetClipRect(target, &clip);
    return !SDL_HasIntersection(&clip, &bounds);
}

/// The whole pixels `dst` touches once turned by `degrees` about its centre.
SDL_Rect turnedBounds(const SDL_FRect& dst, float degrees) {
    // Absolute values let one formula serve every quadrant. A 100 by 20 rectangle turned by 90
    // degrees has c = 0 and s = 1, so its half extents become 10 and 50.
    const float c = std::fabs(std::cos(degrees * kPi / 180.f));
    const float s = std::fabs(std::sin(degrees * kPi / 180.f));
    const float halfW = 0.5f * (dst.w * c + dst.h * s), halfH = 0.5f * (dst.w * s + dst.h * c);
    const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
    // One spare pixel on each side leaves room for softened edges.
    const int x0 = int(std::floor(cx - halfW)) - 1, y0 = int(std::floor(cy - halfH)) - 1;
    const int x1 = int(std::ceil(cx + halfW)) + 1, y1 = int(std::ceil(cy + halfH)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

/// The whole pixels the triangles touch.
SDL_Rect boundsOf(const Triangles& triangles) {
    // Starts from the first vertex, so the list must not be empty; `flush` checks that before
    // calling.
    float x0 = triangles.vertices[0].position.x, x1 = x0;
    float y0 = triangles.vertices[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : triangles.vertices) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    const int left = int(std::floor(x0)) - 1, top = int(std::floor(y0)) - 1;
    return {left, top, int(std::ceil(x1)) + 1 - left, int(std::ceil(y1)) + 1 - top};
}

}  // namespace

// `balls_` is built from `textures_`, so `textures_` must stay declared before it in the class.
Painter::Painter(SDL_Renderer* target)
    : target_(target),
      textures_(target),
      texts_(target),
      balls_(target, textures_),
      flats_(target),
      lines_(target) {}

void Painter::draw(const std::vector<PlacedGraphic>* placed) {
    // The interface is looked up only when the caller has not passed it. `found` has to live as
    // long as `graphics`, which may refer to it.
    const std::vector<PlacedGraphic> found =
        placed ? std::vector<PlacedGraphic>{} : placedShownGraphics();
    const std::vector<PlacedGraphic>& graphics = placed ? *placed : found;
    drawUnder(graphics, graphics.size());
    // The caches count whole frames only: what a partial redraw skipped is still on screen
    // and must not be forgotten as unused.
    if (SDL_RenderIsClipEnabled(target_)) return;
    textures_.endFrame();
    texts_.endFrame();
    balls_.endFrame();
    flats_.endFrame();
    lines_.endFrame();
}

// Does not measure the target: `output_` is still the size from the last `drawUnder`, and before
// the first one it is 0 by 0, so `drawFlat` would draw nothing. A `layer` at or past the end draws
// nothing.
void Painter::drawFrom(const std::vector<PlacedGraphic>& placed, std::size_t layer) {
    drawInterface(float(Runtime::current().screenHeight()), placed, layer, placed.size());
}

void Painter::drawUnder(const std::vector<PlacedGraphic>& placed, std::size_t layer) {
    Runtime& rt = Runtime::current();
    Camera* camera = Camera::main();
    // A result other than 0 means SDL could not tell the size, so the runtime's screen size stands
    // in for it.
    if (SDL_GetRendererOutputSize(target_, &output_.x, &output_.y) != 0)
        output_ = {rt.screenWidth(), rt.screenHeight()};
    const SDL_Color background = toSdl(camera ? camera->backgroundColor : Color::black());
    // The background has to replace the old pixels, so blending is off for this fill. It is turned
    // on again below because `drawImage` fills translucent rectangles directly.
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, background.r, background.g, background.b, 255);
    SDL_RenderFillRect(target_, nullptr);  // unlike a clear, it keeps to the clip rectangle
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    // Without a main camera the scene is left out, but the interface is still drawn over black.
    if (camera) {
        View view;
        view.camera = camera->transform().position();
        view.pixelsPerUnit = camera->pixelsPerUnit();
        view.width = float(rt.screenWidth());
        view.height = float(rt.screenHeight());
        drawScene(view);
    }
    // The bars come after the scene, to cover it, and before the interface, which may lie on top
    // of them.
    drawLetterbox(float(rt.screenHeight()));
    drawInterface(float(rt.screenHeight()), placed, 0, std::min(layer, placed.size()));
}

void Painter::flush(SDL_Texture* texture) {
    if (triangles_.empty()) return;
    if (outsideClip(target_, boundsOf(triangles_))) {
        // Skipped triangles must still be dropped, or they would be drawn by the next flush with
        // another texture.
        triangles_.clear();
        return;
    }
    // Triangles carry their tint and soft edges in their vertices.
    if (texture) {
        // Neutral settings undo whatever an earlier draw left on this texture; otherwise that tint
        // would multiply the vertex colours.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    // No index list is given, so every three consecutive vertices make one triangle.
    SDL_RenderGeometry(target_, texture, triangles_.vertices.data(),
                       int(triangles_.vertices.size()), nullptr, 0);
    triangles_.clear();
}

// Scene ------------------------------------------------------------------------------------

void Painter::drawScene(const View& view) {
    const std::vector<Renderer*>& drawn = Renderer::enabledInScene();
    std::vector<DrawItem> items;
    items.reserve(drawn.size());
    for (Renderer* r : drawn)
        items.push_back({r, SortingLayers::index(r->sortingLayerName), r->sortingOrder,
                         r->transform().position().z});
    // The sort is stable: renderers equal in all three keys keep the order of the list and do not
    // swap places from frame to frame.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        // A larger z is farther away and goes first, so within one layer and order z = 5 is drawn
        // before z = 1 and may be covered by it.
        return a.z > b.z;
    });
    for (const DrawItem& item : items) {
        // `kind` alone decides the cast, so it has to match the renderer's real class.
        switch (item.renderer->kind) {
            case Renderer::Kind::Sprite:
                drawSprite(static_cast<SpriteRenderer&>(*item.renderer), view);
                break;
            case Renderer::Kind::Mesh:
                drawMesh(static_cast<MeshRenderer&>(*item.renderer), view);
                break;
            case Renderer::Kind::Line:
                drawLine(static_cast<LineRenderer&>(*item.renderer), view);
                break;
        }
    }
}

void Painter::drawSprite(SpriteRenderer& sprite, const View& view) {
    drawPicture(sprite, sprite.size, sprite.sprite, sprite.color, sprite.flipX, view);
}

// Picks the first of three ways that fits: paint at the exact size when unturned, let SDL turn the
// padded upload, or draw a parallelogram when the object is tilted out of the view plane or a
// turned or oversized one has no picture.
void Painter::drawPicture(Renderer& owner, Vec2 size, const std::shared_ptr<Texture>& picture,
                          const Color& tint, bool flipX, const View& view) {
    const Transform& transform = owner.transform();
    const Vec3 scale = transform.lossyScale();
    // Sizes are made positive here; the lost signs return as mirroring below.
    const float width = std::fabs(size.x * scale.x) * view.pixelsPerUnit;
    const float height = std::fabs(size.y * scale.y) * view.pixelsPerUnit;
    if (width < 0.01f || height < 0.01f || tint.a <= 0.f) return;

    float degrees = 0;
    if (onlyTurnsAboutZ(transform.rotation(), degrees)) {
        const SDL_FPoint c = view.toPixels(transform.position());
        // A flip and a negative scale cancel out, hence the inequality of the two.
        const bool mirrorX = flipX != (scale.x * size.x < 0);
        const bool mirrorY = scale.y * size.y < 0;
        // Unturned pictures are painted at their size and copied; turned ones are filtered by
        // SDL from the padded upload, whose transparent border softens their edges.
        const bool unturned = std::fabs(std::remainder(degrees, 360.f)) < 0.01f;
        if (unturned && width <= kLargestPainted && height <= kLargestPainted) {
            const SDL_Rect dst = snapped({c.x - width * 0.5f, c.y - height * 0.5f, width, height});
            drawFlat(owner, dst, picture, tint, 0, 1, mirrorX, mirrorY);
            return;
        }
        if (picture) {
            const Upload* up = textures_.get(picture, Layout::Padded, width);
            if (!up) return;
            // The transparent border grows by the same factor as the picture. An upload 100 wide
            // with a pad of 2, drawn 200 wide, gets 4 pixels on each side, so `dst` is 208 wide
            // and the picture itself still covers 200.
            const float padX = width / float(up->width) * up->pad;
            const float padY = height / float(up->height) * up->pad;
            const SDL_FRect dst{c.x - width * 0.5f - padX, c.y - height * 0.5f - padY,
                                width + 2 * padX, height + 2 * padY};
            if (outsideClip(target_, turnedBounds(dst, degrees))) return;
            const auto flip = SDL_RendererFlip((mirrorX ? SDL_FLIP_HORIZONTAL : 0) |
                                               (mirrorY ? SDL_FLIP_VERTICAL : 0));
            prepare(*up, tint);
            // SDL turns clockwise on a y-down target while the scene's angles run
            // counter-clockwise with y up, hence the minus. The null centre means the middle of
            // `dst`, which is the object's position because the border is even on both sides.
            SDL_RenderCopyExF(target_, up->texture, nullptr, &dst, -degrees, nullptr, flip);
            return;
        }
    }
    // Otherwise the projected corners make a parallelogram of triangles.
    const SDL_FPoint a = view.toPixels(transform.transformPoint({-size.x / 2, -size.y / 2, 0}));
    const SDL_FPoint b = view.toPixels(transform.transformPoint({size.x / 2, -size.y / 2, 0}));
    const SDL_FPoint d = view.toPixels(transform.transformPoint({-size.x / 2, size.y / 2, 0}));
    const SDL_FPoint du{b.x - a.x, b.y - a.y}, dv{d.x - a.x, d.y - a.y};
    const Upload* up = picture ? textures_.get(picture, Layout::Plain, width) : nullptr;
    // A picture that has no upload draws nothing, rather than a rectangle of plain tint.
    if (picture && !up) return;
    // A flipped picture starts at texture coordinate 1 and runs by -1, so it is read from right to
    // left.
    addTiledQuad(triangles_, a, du, dv, flipX ? 1.f : 0.f, flipX ? -1.f : 1.f, 0, 1, toSdl(tint));
    flush(up ? up->texture : nullptr);
}

void Painter::drawFlat(Object& owner, const SDL_Rect& dst, const std::shared_ptr<Texture>& picture,
                       const Color& tint, float cornerRadius, float fill, bool mirrorX,
                       bool mirrorY) {
    // Only what lies on the screen is painted: a picture may reach far beyond it.
    const int x0 = std::max(dst.x, 0), y0 = std::max(dst.y, 0);
    // Uses the size measured by `drawUnder` in this or an earlier call.
    const int x1 = std::min(dst.x + dst.w, output_.x), y1 = std::min(dst.y + dst.h, output_.y);
    if (x1 <= x0 || y1 <= y0 || outsideClip(target_, dst)) return;
    FlatLook look;
    look.width = dst.w;
    look.height = dst.h;
    // The visible part in the picture's own pixels: a `dst` at x = -30 and 100 wide shows 70
    // pixels starting at 30, and they land at x = 0.
    look.shown = {x0 - dst.x, y0 - dst.y, x1 - x0, y1 - y0};
    look.tint = {tint.r, tint.g, tint.b, 1};  // the alpha goes apart: fades are not repainted
    look.cornerRadius = cornerRadius;
    look.fill = fill;
    look.mirrorX = mirrorX;
    look.mirrorY = mirrorY;
    look.picture = picture.get();
    // The version is part of the look, so a picture with a new version gives a different look even
    // at the same address.
    look.version = picture ? picture->version : 0;
    // The callback captures locals by reference, so it must not be kept beyond this call.
    flats_.drawFaded(owner, look, tint.a, {x0, y0}, [&](Painted& out, float alpha) {
        // Resampled only when painted: one picture may be shown at many sizes.
        const Picture* sized =
            picture ? textures_.sized(picture, dst.w, dst.h, pictureWindow(look)) : nullptr;
        // An empty result stands for a picture that could not be sized; painting without it would
        // show a plain tinted shape.
        if (picture && !sized)
            out.reset(0, 0);
        else
            paintFlat(look, sized, out, alpha);
    });
}

void Painter::drawMesh(MeshRenderer& mesh, const View& view) {
    if (mesh.shape == MeshRenderer::Shape::Sphere) {
        drawSphere(mesh, view);
        return;
    }
    static const Material plain;
    const Material& m = mesh.material ? *mesh.material : plain;
    const bool repeats = m.mainTextureOffset != Vec2{0, 0} || m.mainTextureScale != Vec2{1, 1};
    // With no texture there is nothing to repeat, and an untouched offset and scale show the
    // texture exactly once, so both cases are ordinary pictures.
    if (!m.mainTexture || !repeats) {
        drawPicture(mesh, mesh.size, m.mainTexture, m.color, false, view);
        return;
    }
    const Transform& t = mesh.transform();
    const Vec2 s = mesh.size;
    const SDL_FPoint a = view.toPixels(t.transformPoint({-s.x / 2, -s.y / 2, 0}));
    const SDL_FPoint b = view.toPixels(t.transformPoint({s.x / 2, -s.y / 2, 0}));
    const SDL_FPoint d = view.toPixels(t.transformPoint({-s.x / 2, s.y / 2, 0}));
    const SDL_FPoint du{b.x - a.x, b.y - a.y}, dv{d.x - a.x, d.y - a.y};
    // The width on screen of one repetition: an edge of 400 pixels with a scale of 4 gives 100.
    // The lower bound prevents a division by zero, and the absolute value allows mirrored tiling.
    const float tileWidth =
        std::hypot(du.x, du.y) / std::max(std::fabs(m.mainTextureScale.x), 1e-3f);
    const Upload* up = textures_.get(m.mainTexture, Layout::Plain, tileWidth);
    if (!up) return;
    addTiledQuad(triangles_, a, du, dv, m.mainTextureOffset.x, m.mainTextureScale.x,
                 m.mainTextureOffset.y, m.mainTextureScale.y, toSdl(m.color));
    flush(up->texture);
}

void Painter::drawSphere(MeshRenderer& mesh, const View& view) {
    static const Material plain;
    const Material& m = mesh.material ? *mesh.material : plain;
    const Transform& t = mesh.transform();
    const Vec3 scale = t.lossyScale();
    // The ball stays round under uneven scaling: the larger of the x and y scales counts, and z is
    // ignored.
    const float radius =
        mesh.radius * std::max(std::fabs(scale.x), std::fabs(scale.y)) * view.pixelsPerUnit;
    if (radius < 0.25f || m.color.a <= 0.f) return;
    SphereLook look;
    look.centre = view.toPixels(t.position());
    look.radius = radius;
    const SDL_Point corner = ballCorner(look);
    // Rounded up with 3 pixels to spare: a radius of 10 gives a side of 23.
    const int side = int(std::ceil(2 * radius + 3));  // the square the ball is painted in
    if (outsideClip(target_, {corner.x, corner.y, side, side})) return;
    look.rotation = t.rotation();
    look.tint = m.color;
    look.shading = mesh.overlay ? kShadingUnderOverlay : 1.f;
    balls_.draw(mesh, look);
}

void Painter::drawLine(LineRenderer& line, const View& view) {
    // A single point has no segment to draw.
    if (line.positions.size() < 2) return;
    const Color color = line.material ? tinted(line.color, line.material->color) : line.color;
    if (color.a <= 0.f) return;
    const Transform& t = line.transform();
    std::vector<SDL_FPoint> points;
    points.reserve(line.positions.size());
    // World-space points are projected as they are; the others first pass through the object's
    // transform.
    for (const Vec3& p : line.positions)
        points.push_back(view.toPixels(line.useWorldSpace ? p : t.transformPoint(p)));
    // Painted in one piece: SDL's software renderer leaves seams between the triangles of a
    // thin strip, which show as notches and doubled edges along a line.
    LineLook look;
    look.width = line.width * view.pixelsPerUnit;
    look.color = toSdl(color);
    look.loop = line.loop;
    const SDL_Point corner = lineCorner(points, look.width);
    // The distance from the corner to the right and bottom edges of the view: in a view 800 wide,
    // a corner at x = 750 leaves 50 pixels.
    look.clip = {int(view.width) - corner.x, int(view.height) - corner.y};
    // From here the points are relative to the corner, which is passed to the cache separately.
    // The corner must therefore be found before this shift, and the points handed over after it.
    for (SDL_FPoint& p : points) p = {p.x - float(corner.x), p.y - float(corner.y)};
    look.points = std::move(points);
    lines_.draw(line, look, corner, [&](Painted& out) { paintLine(look, out); });
}

// Interface --------------------------------------------------------------------------------

void Painter::drawLetterbox(float screenHeight) {
    // A screen narrower than the game's layouts (a portrait window) shows the game in a
    // landscape band; what the camera sees above and below it is not part of the game.
    const Rect band = Canvas::landscapeArea();
    if (band.h >= screenHeight) return;
    SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
    // The band counts y upwards from the bottom, the target downwards from the top. On a screen
    // 1000 high, a band at y = 200 with h = 400 leaves a bar from 0 to 400 above and one from 800
    // to 1000 below.
    const SDL_FRect above{0, 0, band.w, screenHeight - band.y - band.h};
    const SDL_FRect below{0, screenHeight - band.y, band.w, band.y};
    SDL_RenderFillRectF(target_, &above);
    SDL_RenderFillRectF(target_, &below);
}

// Draws the graphics from `from` up to but not including `to`; later ones cover earlier ones.
void Painter::drawInterface(float screenHeight, const std::vector<PlacedGraphic>& graphics,
                            std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const PlacedGraphic& p = graphics[i];
        if (!p.placed) continue;
        const Rect& r = p.rect;
        // Flips a bottom-left origin to SDL's top-left one: y = 100 and h = 50 on a screen 600
        // high puts the top edge at 450. `textBox` has to use the same conversion.
        const SDL_FRect rect{r.x, screenHeight - r.y - r.h, r.w, r.h};
        if (Image* image = p.image) {
            Color color = image->color;
            // Only the colour channels are darkened; the alpha stays, so a pressed button does not
            // turn more transparent.
            if (p.pressed)
                color = {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade,
                         color.a};
            drawImage(*image, rect, p.scale, color);
        } else if (const Text* text = p.text) {
            drawText(*text, rect, p.scale);
        }
    }
}

void Painter::drawImage(Image& image, const SDL_FRect& rect, float scale, Color color) {
    if (rect.w <= 0 || rect.h <= 0 || color.a <= 0.f) return;
    const bool filled = image.type == Image::Type::Filled;
    if (filled && image.fillAmount <= 0.f) return;
    // A plain rectangle needs no painting and is filled directly. A partial fill or rounded
    // corners need the cuts that `drawFlat` makes.
    if (!image.sprite && !filled && image.cornerRadius <= 0) {
        const SDL_Color c = toSdl(color);
        SDL_SetRenderDrawColor(target_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(target_, &rect);
        return;
    }
    const SDL_Rect pixels = snapped(rect);
    if (pixels.w > kLargestPainted || pixels.h > kLargestPainted) return;
    // The radius is scaled to target pixels, so 12 at a scale of 1.5 becomes 18. Images of other
    // types count as completely filled.
    drawFlat(image, pixels, image.sprite, color, image.cornerRadius * scale,
             filled ? image.fillAmount : 1.f, false, false);
}

const TextImage* Painter::placeText(const Text& text, const SDL_FRect& rect, float scale,
                                    SDL_Rect& dst) {
    if (text.color.a <= 0.f) return nullptr;
    // Fonts come in whole pixel sizes: 18 at a scale of 1.25 is 22.5 and rounds to 23.
    const int pixels = int(std::lround(text.fontSize * scale));
    const TextImage* image = texts_.get(text.text, pixels, text.bold, int(std::max(rect.w, 0.f)),
                                        text.alignment, text.color);
    if (!image) return nullptr;
    // Centred unless the alignment says otherwise. Text wider than its rectangle then sticks out
    // equally on both sides.
    float x = rect.x + (rect.w - image->width) * 0.5f;
    if (text.alignment == Text::Align::Left) x = rect.x;
    if (text.alignment == Text::Align::Right) x = rect.x + rect.w - image->width;
    const float y = rect.y + (rect.h - image->height) * 0.5f;
    // Whole pixels keep the glyphs crisp.
    dst = {int(std::lround(x)), int(std::lround(y)), image->width, image->height};
    return image;
}

// Goes through the same `placeText` as `drawText`, so the box matches the drawn pixels; the box is
// not cut to the clip rectangle.
SDL_Rect Painter::textBox(const PlacedGraphic& placed) {
    SDL_Rect dst{};
    if (!placed.text || !placed.placed) return dst;
    const Rect& r = placed.rect;
    const float screenHeight = float(Runtime::current().screenHeight());
    const SDL_FRect rect{r.x, screenHeight - r.y - r.h, r.w, r.h};
    if (!placeText(*placed.text, rect, placed.scale, dst)) return {};
    return dst;
}

void Painter::drawText(const Text& text, const SDL_FRect& rect, float scale) {
    SDL_Rect dst;
    const TextImage* image = placeText(text, rect, scale, dst);
    // `dst` is set only when an image comes back, so the null check has to stand first.
    if (!image || outsideClip(target_, dst)) return;
    // `dst` has the image's own size, so the glyphs are copied without scaling.
    SDL_RenderCopy(target_, image->texture, nullptr, &dst);
}

}  // namespace engine::sdl
