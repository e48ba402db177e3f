/*
 * Reduces everything the painter reads to hashes and compares them with those of the previous call
 * to find which part of the screen differs. One digest covers the scene: screen size, camera,
 * enabled renderers and pointer. Each shown interface graphic gets its own digest, with its colour
 * kept beside it. A different scene digest or a different list of graphics means the whole screen;
 * otherwise the areas of the changed graphics are united. Each call replaces the stored state, so
 * a result describes the difference from the call before it and has to be acted on before the next
 * one.
 */
#include "engine/render/RedrawWatch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "engine/app/Runtime.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "engine/ui/shownGraphics.h"

namespace engine {

namespace {

/// 64-bit FNV-1a over the bytes of what is fed; floats count by their bits, so even a change
/// too small to show counts as a change.
class Digest {
public:
    template <class T>
    void add(const T& value) {
        // Hashing raw bytes is only meaningful for a type whose value lies in its own bytes.
        // Strings, textures and materials keep theirs behind pointers, so they have overloads of
        // their own.
        static_assert(std::is_trivially_copyable_v<T>);
        addBytes(&value, sizeof value);
    }
    void add(const std::string& text) {
        // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
        // would otherwise feed the same bytes as "a" then "bc".
        add(text.size());
        addBytes(text.data(), text.size());
    }
    // Pixels are not hashed, only the address and `version`, so code that repaints a picture in
    // place must raise `version` for the change to be seen. A null picture feeds a null address
    // and 0.
    void add(const std::shared_ptr<Texture>& picture) {
        add(picture.get());
        add(picture ? picture->version : 0);
    }
    void add(const std::shared_ptr<Material>& material) {
        add(material.get());
        // The null address already fed tells "no material" from any real one.
        if (!material) return;
        add(material->mainTexture);
        add(material->color);
        add(material->mainTextureOffset);
        add(material->mainTextureScale);
    }
    std::uint64_t value() const { return hash_; }

private:
    void addBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Each step mixes the running hash with the next byte, so the order of the `add` calls
        // matters as much as the values.
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
    }
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Feeds what all renderers share, then the fields of the kind at hand. A field added to a renderer
// and read by the painter needs a line here, or changing it leaves the old picture on screen.
void addRenderer(Digest& d, Renderer& r) {
    const Transform& t = r.transform();
    d.add(&r);
    d.add(r.sortingLayerName);
    d.add(r.sortingOrder);
    d.add(t.poseStamp());
    switch (r.kind) {
        case Renderer::Kind::Sprite: {
            auto& sprite = static_cast<SpriteRenderer&>(r);
            d.add(sprite.sprite);
            d.add(sprite.color);
            d.add(sprite.size);
            d.add(sprite.flipX);
            break;
        }
        case Renderer::Kind::Mesh: {
            auto& mesh = static_cast<MeshRenderer&>(r);
            d.add(mesh.shape);
            d.add(mesh.material);
            d.add(mesh.radius);
            d.add(mesh.size);
            d.add(mesh.overlay);
            break;
        }
        case Renderer::Kind::Line: {
            auto& line = static_cast<LineRenderer&>(r);
            // The count precedes the points, as the length does for strings, so points cannot be
            // mistaken for the fields that follow.
            d.add(line.positions.size());
            for (const Vec3& p : line.positions) d.add(p);
            d.add(line.width);
            d.add(line.color);
            d.add(line.material);
            d.add(line.useWorldSpace);
            d.add(line.loop);
            break;
        }
    }
}

std::uint64_t sceneDigest(Runtime& rt) {
    Digest d;
    d.add(rt.screenWidth());
    d.add(rt.screenHeight());
    d.add(Canvas::landscapeArea());
    // Without a main camera nothing is fed here, so gaining or losing one alters the digest too.
    if (Camera* camera = Camera::main()) {
        d.add(camera);
        d.add(camera->transform().poseStamp());
        d.add(camera->pixelsPerUnit());
        d.add(camera->backgroundColor);
    }
    for (Renderer* r : Renderer::enabledInScene()) addRenderer(d, *r);
    // The pointer counts whether or not anything under it answers: a hover the digests do
    // not know of still shows.
    const Runtime::InputState& input = rt.input();
    d.add(input.position);
    d.add(input.held);
    return d.value();
}

/// The whole pixels `r` (origin bottom-left) touches on a screen `height` high, and one more
/// all round for the rounding of its edges.
RedrawWatch::Area pixelsOf(const Rect& r, int height) {
    // Floor and ceil widen to whole pixels before the extra one: x = 10.2 and w = 5 give x0 = 9
    // and x1 = 17, an area 8 wide.
    const int x0 = int(std::floor(r.x)) - 1, x1 = int(std::ceil(r.x + r.w)) + 1;
    // Flips y, since the rectangle counts from the bottom and the area from the top: on a screen
    // 100 high, y = 20 and h = 10 cover rows 70 to 80, widened to 69 and 81.
    const int y0 = int(std::floor(float(height) - r.y - r.h)) - 1;
    const int y1 = int(std::ceil(float(height) - r.y)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

// The smallest area holding both. An empty one is passed over, because its default corner (0, 0)
// would otherwise stretch the result to the top left of the screen.
RedrawWatch::Area unite(const RedrawWatch::Area& a, const RedrawWatch::Area& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Works in two passes: first it builds this frame's list of graphics, then it compares that list
// index by index with the one kept from the last call.
RedrawWatch::Change RedrawWatch::change(Runtime& rt) {
    const std::uint64_t scene = sceneDigest(rt);
    placed_ = placedShownGraphics();
    std::vector<Shown> graphics;
    graphics.reserve(placed_.size());
    for (size_t i = 0; i < placed_.size(); ++i) {
        const PlacedGraphic& p = placed_[i];
        Digest d;
        d.add(p.placed);
        d.add(p.scale);
        d.add(p.rect);
        d.add(p.pressed);
        if (const Image* image = p.image) {
            d.add(image->sprite);
            d.add(image->type);
            d.add(image->fillAmount);
            d.add(image->cornerRadius);
        } else if (const Text* text = p.text) {
            d.add(text->text);
            d.add(text->fontSize);
            d.add(text->alignment);
            d.add(text->bold);
        }
        // The colour stays out of the digest so that the second pass can tell a mere tint from any
        // other change. Images start as boxed; a text becomes so only once its box is known.
        Shown now{p.graphic, d.value(), p.graphic->color, pixelsOf(p.rect, rt.screenHeight()),
                  p.image != nullptr};
        if (p.text && textBox_) {
            // Measured only when the text may look different: the box is the picture's.
            const bool same = i < graphics_.size() && graphics_[i].graphic == p.graphic &&
                              graphics_[i].digest == now.digest && graphics_[i].color == now.color;
            // An unchanged text takes over the area it had, which spares the measuring; a changed
            // one gets its rectangle united with its measured box.
            now.area = same ? graphics_[i].area : unite(now.area, textBox_(p));
            now.boxed = true;
        }
        graphics.push_back(now);
    }

    Change out;
    bool changed = false;
    // Unequal counts must set `whole` here: the loop below then does not run, and `graphics_[i]`
    // is never read past its end.
    out.whole = !scene_ || *scene_ != scene || graphics.size() != graphics_.size();
    out.tintsOnly = true;
    for (size_t i = 0; i < graphics.size() && !out.whole; ++i) {
        const Shown &now = graphics[i], &was = graphics_[i];
        // The same index holding another graphic means that one was added, removed or reordered,
        // so comparing the two areas would say nothing useful.
        if (now.graphic != was.graphic) out.whole = true;
        if (now.digest == was.digest && now.color == was.color) continue;
        if (!changed) out.firstChanged = i;
        changed = true;
        if (!now.boxed || !was.boxed) out.whole = true;
        out.tintsOnly = out.tintsOnly && now.digest == was.digest;
        // Both areas are needed: the old one to clear what was shown there, the new one to draw
        // what is shown now.
        out.area = unite(out.area, unite(now.area, was.area));
    }
    if (out.whole) out.area = {0, 0, rt.screenWidth(), rt.screenHeight()};
    // `tintsOnly` began as true, so a frame without changes or one drawn whole has to be ruled out
    // here.
    out.tintsOnly = out.tintsOnly && changed && !out.whole;
    // Clips to the screen: {-1, -1, 12, 12} becomes {0, 0, 11, 11}. A change wholly off screen
    // ends up empty, and `any()` then reports nothing to draw.
    const int x0 = std::max(out.area.x, 0), y0 = std::max(out.area.y, 0);
    const int x1 = std::min(out.area.x + out.area.w, rt.screenWidth());
    const int y1 = std::min(out.area.y + out.area.h, rt.screenHeight());
    out.area = x1 > x0 && y1 > y0 ? Area{x0, y0, x1 - x0, y1 - y0} : Area{};
    scene_ = scene;
    graphics_ = std::move(graphics);
    return out;
}

}  // namespace engine
