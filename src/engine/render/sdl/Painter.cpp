#include "engine/render/sdl/Painter.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiInput.h"

namespace engine::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
/// How much darker a button's picture is drawn while it is held down.
constexpr float kPressedShade = 0.72f;
/// Lambert shading of a ball that also has a highlight picture (which carries most of it).
constexpr float kShadingUnderOverlay = 0.35f;

Color tinted(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void setTint(SDL_Texture* texture, const Color& tint) {
    const SDL_Color c = toSdl(tint);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
}

/// True when `q` turns only about the view axis; `degrees` is then that angle.
bool onlyTurnsAboutZ(const Quat& q, float& degrees) {
    if (std::fabs(q.x) > 1e-4f || std::fabs(q.y) > 1e-4f) return false;
    degrees = 2.f * std::atan2(q.z, q.w) * 180.f / kPi;
    return true;
}

struct DrawItem {
    Renderer* renderer;
    int layer;
    int order;
    float z;
};

}  // namespace

Painter::Painter(SDL_Renderer* target)
    : target_(target), textures_(target), texts_(target, CUSHION_FONT_PATH) {}

void Painter::draw() {
    Runtime& rt = Runtime::current();
    Camera* camera = Camera::main();
    const SDL_Color background = toSdl(camera ? camera->backgroundColor : Color::black());
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, background.r, background.g, background.b, 255);
    SDL_RenderClear(target_);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    if (camera) {
        View view;
        view.camera = camera->transform().position();
        view.pixelsPerUnit = camera->pixelsPerUnit();
        view.width = float(rt.screenWidth());
        view.height = float(rt.screenHeight());
        drawScene(view);
    }
    drawInterface(float(rt.screenHeight()));
    textures_.endFrame();
    texts_.endFrame();
}

void Painter::flush(SDL_Texture* texture) {
    if (triangles_.empty()) return;
    SDL_RenderGeometry(target_, texture, triangles_.vertices.data(),
                       int(triangles_.vertices.size()), nullptr, 0);
    triangles_.clear();
}

// Scene ------------------------------------------------------------------------------------

void Painter::drawScene(const View& view) {
    std::vector<DrawItem> items;
    for (const auto& object : Runtime::current().objects()) {
        if (object->isDestroyed() || !object->activeInHierarchy()) continue;
        for (Renderer* r : object->GetComponents<Renderer>()) {
            if (!r->enabled()) continue;
            items.push_back({r, SortingLayers::index(r->sortingLayerName), r->sortingOrder,
                             object->transform().position().z});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.z > b.z;
    });
    for (const DrawItem& item : items) {
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(item.renderer))
            drawSprite(*sprite, view);
        else if (auto* mesh = dynamic_cast<MeshRenderer*>(item.renderer))
            drawMesh(*mesh, view);
        else if (auto* line = dynamic_cast<LineRenderer*>(item.renderer))
            drawLine(*line, view);
    }
}

void Painter::drawSprite(SpriteRenderer& sprite, const View& view) {
    drawPicture(sprite.transform(), sprite.size, sprite.sprite, sprite.color, sprite.flipX, view);
}

void Painter::drawPicture(const Transform& transform, Vec2 size,
                          const std::shared_ptr<Texture>& picture, const Color& tint, bool flipX,
                          const View& view) {
    const Vec3 scale = transform.lossyScale();
    const float width = std::fabs(size.x * scale.x) * view.pixelsPerUnit;
    const float height = std::fabs(size.y * scale.y) * view.pixelsPerUnit;
    if (width < 0.01f || height < 0.01f || tint.a <= 0.f) return;

    // Pictures turned only in the table's plane go through SDL's own copy, which filters
    // them (smooth when scaled or turned); the padded upload softens their edges.
    float degrees = 0;
    if (picture && onlyTurnsAboutZ(transform.rotation(), degrees)) {
        const Upload* up = textures_.get(picture, Layout::Padded, width);
        if (!up) return;
        const float padX = width / float(up->width) * up->pad;
        const float padY = height / float(up->height) * up->pad;
        const SDL_FPoint c = view.toPixels(transform.position());
        const SDL_FRect dst{c.x - width * 0.5f - padX, c.y - height * 0.5f - padY, width + 2 * padX,
                            height + 2 * padY};
        const bool mirrorX = flipX != (scale.x * size.x < 0);
        const bool mirrorY = scale.y * size.y < 0;
        const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
        setTint(up->texture, tint);
        SDL_RenderCopyExF(target_, up->texture, nullptr, &dst, -degrees, nullptr,
                          SDL_RendererFlip(flip));
        return;
    }
    // Otherwise the projected corners make a parallelogram of triangles.
    const SDL_FPoint a = view.toPixels(transform.transformPoint({-size.x / 2, -size.y / 2, 0}));
    const SDL_FPoint b = view.toPixels(transform.transformPoint({size.x / 2, -size.y / 2, 0}));
    const SDL_FPoint d = view.toPixels(transform.transformPoint({-size.x / 2, size.y / 2, 0}));
    const SDL_FPoint du{b.x - a.x, b.y - a.y}, dv{d.x - a.x, d.y - a.y};
    const SDL_Color color = toSdl(tint);
    const Upload* up = picture ? textures_.get(picture, Layout::Plain, width) : nullptr;
    if (picture && !up) return;
    addTiledQuad(triangles_, a, du, dv, flipX ? 1.f : 0.f, flipX ? -1.f : 1.f, 0, 1, color);
    flush(up ? up->texture : nullptr);
}

void Painter::drawMesh(MeshRenderer& mesh, const View& view) {
    if (mesh.shape == MeshRenderer::Shape::Sphere) {
        drawSphere(mesh, view);
        return;
    }
    static const Material plain;
    const Material& m = mesh.material ? *mesh.material : plain;
    const bool repeats = m.mainTextureOffset != Vec2{0, 0} || m.mainTextureScale != Vec2{1, 1};
    if (!m.mainTexture || !repeats) {
        drawPicture(mesh.transform(), mesh.size, m.mainTexture, m.color, false, view);
        return;
    }
    const Transform& t = mesh.transform();
    const Vec2 s = mesh.size;
    const SDL_FPoint a = view.toPixels(t.transformPoint({-s.x / 2, -s.y / 2, 0}));
    const SDL_FPoint b = view.toPixels(t.transformPoint({s.x / 2, -s.y / 2, 0}));
    const SDL_FPoint d = view.toPixels(t.transformPoint({-s.x / 2, s.y / 2, 0}));
    const SDL_FPoint du{b.x - a.x, b.y - a.y}, dv{d.x - a.x, d.y - a.y};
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
    const float radius =
        mesh.radius * std::max(std::fabs(scale.x), std::fabs(scale.y)) * view.pixelsPerUnit;
    if (radius < 0.25f || m.color.a <= 0.f) return;
    SphereLook look;
    look.centre = view.toPixels(t.position());
    look.radius = radius;
    look.rotation = t.rotation();
    look.tint = m.color;
    look.shading = mesh.overlay ? kShadingUnderOverlay : 1.f;
    addSphere(triangles_, look);
    // Across the middle of the ball one turn of the picture spans 2 pi radii.
    const Upload* up = m.mainTexture
                           ? textures_.get(m.mainTexture, Layout::WrappedX, 2.f * kPi * radius)
                           : nullptr;
    flush(up ? up->texture : nullptr);

    if (!mesh.overlay) return;
    const Upload* over = textures_.get(mesh.overlay, Layout::Plain, 2.f * radius);
    if (!over) return;
    const SDL_FRect dst{look.centre.x - radius, look.centre.y - radius, 2 * radius, 2 * radius};
    setTint(over->texture, {1, 1, 1, m.color.a});
    SDL_RenderCopyF(target_, over->texture, nullptr, &dst);
}

void Painter::drawLine(LineRenderer& line, const View& view) {
    if (line.positions.size() < 2) return;
    const Color color = line.material ? tinted(line.color, line.material->color) : line.color;
    if (color.a <= 0.f) return;
    const Transform& t = line.transform();
    std::vector<SDL_FPoint> points;
    points.reserve(line.positions.size());
    for (const Vec3& p : line.positions)
        points.push_back(view.toPixels(line.useWorldSpace ? p : t.transformPoint(p)));
    addPolyline(triangles_, points, line.width * view.pixelsPerUnit, toSdl(color), line.loop);
    flush(nullptr);
}

// Interface --------------------------------------------------------------------------------

void Painter::drawInterface(float screenHeight) {
    for (Graphic* g : UiInput::drawOrder()) {
        auto* layout = g->gameObject().GetComponent<RectTransform>();
        if (!layout) continue;
        const Rect r = layout->screenRect();
        const SDL_FRect rect{r.x, screenHeight - r.y - r.h, r.w, r.h};
        const Canvas* canvas = layout->canvas();
        const float scale = canvas ? canvas->scaleFactor() : 1.f;
        if (auto* image = dynamic_cast<Image*>(g)) {
            Color color = image->color;
            if (auto* button = g->gameObject().GetComponent<Button>(); button && button->pressed())
                color = {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade,
                         color.a};
            drawImage(*image, rect, scale, color);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            drawText(*text, rect, scale);
        }
    }
}

void Painter::drawImage(const Image& image, const SDL_FRect& rect, float scale, Color color) {
    if (rect.w <= 0 || rect.h <= 0 || color.a <= 0.f) return;
    const bool filled = image.type == Image::Type::Filled;
    if (filled && image.fillAmount <= 0.f) return;
    const Upload* up = image.sprite ? textures_.get(image.sprite, Layout::Plain, rect.w) : nullptr;
    if (image.sprite && !up) return;
    if (filled || image.cornerRadius > 0) {
        addFan(triangles_, roundedRectOutline(rect, image.cornerRadius * scale), rect, toSdl(color),
               filled ? image.fillAmount : 1.f);
        flush(up ? up->texture : nullptr);
    } else if (up) {
        setTint(up->texture, color);
        SDL_RenderCopyF(target_, up->texture, nullptr, &rect);
    } else {
        const SDL_Color c = toSdl(color);
        SDL_SetRenderDrawColor(target_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(target_, &rect);
    }
}

void Painter::drawText(const Text& text, const SDL_FRect& rect, float scale) {
    if (text.color.a <= 0.f) return;
    const int pixels = int(std::lround(text.fontSize * scale));
    const TextImage* image =
        texts_.get(text.text, pixels, text.bold, int(std::max(rect.w, 0.f)), text.alignment);
    if (!image) return;
    float x = rect.x + (rect.w - image->width) * 0.5f;
    if (text.alignment == Text::Align::Left) x = rect.x;
    if (text.alignment == Text::Align::Right) x = rect.x + rect.w - image->width;
    const float y = rect.y + (rect.h - image->height) * 0.5f;
    // Whole pixels keep the glyphs crisp.
    const SDL_Rect dst{int(std::lround(x)), int(std::lround(y)), image->width, image->height};
    setTint(image->texture, text.color);
    SDL_RenderCopy(target_, image->texture, nullptr, &dst);
}

}  // namespace engine::sdl
