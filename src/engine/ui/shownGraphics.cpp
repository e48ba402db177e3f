/*
 * Trims the drawing order to what can be seen and gathers the data needed to draw it. Graphics
 * behind the frontmost one that hides the whole screen are dropped, which relies on the
 * back-to-front order from `UiInput::drawOrder`. Scanning a picture for transparency is costly, so
 * its result is remembered between calls.
 */
#include "engine/ui/shownGraphics.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiInput.h"

namespace engine {

namespace {

/// Whether every pixel of `picture` is opaque, found once for each state of its pixels.
bool opaque(const std::shared_ptr<Texture>& picture) {
    struct Known {
        std::weak_ptr<Texture> picture;
        std::uint64_t version;
        const void* pixels;
        size_t size;
        bool opaque;
    };
    static std::unordered_map<const Texture*, Known> known;
    const Texture& t = *picture;
    auto it = known.find(&t);
    // The weak pointer rejects a new texture that reuses a dead one's address; version, buffer and
    // size reject changed pixels.
    if (it != known.end() && it->second.picture.lock() == picture &&
        it->second.version == t.version && it->second.pixels == t.pixels.data() &&
        it->second.size == t.pixels.size())
        return it->second.opaque;
    // A picture not painted yet has too few pixels, or transparent ones, and hides nothing.
    const bool whole = t.width > 0 && t.height > 0 && t.pixels.size() == size_t(t.width) * t.height;
    // Alpha is the top byte of a pixel, and 0xff there means fully opaque.
    const bool result = whole && std::all_of(t.pixels.begin(), t.pixels.end(),
                                             [](std::uint32_t p) { return (p >> 24) == 0xffu; });
    // Entries of dead textures are dropped here, so the map does not grow with every picture ever
    // seen.
    std::erase_if(known, [](const auto& entry) { return entry.second.picture.expired(); });
    known[&t] = {picture, t.version, t.pixels.data(), t.pixels.size(), result};
    return result;
}

// Errs towards false: anything that might let the background through, such as rounded corners, a
// partial fill or alpha below 1, does not count as covering. The pixel scan comes last, after the
// cheap tests.
bool coversTheScreen(const Graphic& g) {
    const auto* image = dynamic_cast<const Image*>(&g);
    if (!image || image->type != Image::Type::Simple || image->cornerRadius > 0 ||
        image->color.a < 1.f)
        return false;
    const auto* layout = g.gameObject().GetComponent<RectTransform>();
    if (!layout) return false;
    const Rect r = layout->screenRect();
    if (r.x > 0 || r.y > 0 || r.x + r.w < float(Screen::width()) ||
        r.y + r.h < float(Screen::height()))
        return false;
    return !image->sprite || opaque(image->sprite);
}

}  // namespace

std::vector<Graphic*> shownGraphics() {
    std::vector<Graphic*> order = UiInput::drawOrder();
    // Runs from the front and stops before index 0, which has nothing behind it. With five
    // graphics and a cover at index 3, the first three go and two remain.
    for (size_t i = order.size(); i-- > 1;)
        if (coversTheScreen(*order[i])) {
            order.erase(order.begin(), order.begin() + std::ptrdiff_t(i));
            break;
        }
    return order;
}

std::vector<PlacedGraphic> placedShownGraphics() {
    const std::vector<Graphic*> shown = shownGraphics();
    std::vector<PlacedGraphic> out;
    out.reserve(shown.size());
    for (Graphic* g : shown) {
        // Starts as unplaced with scale 1 and not pressed; these values stay for a graphic without
        // a `RectTransform`, canvas or button.
        PlacedGraphic p{g, dynamic_cast<Image*>(g), nullptr, false, {}, 1.f, false};
        if (!p.image) p.text = dynamic_cast<Text*>(g);
        if (auto* layout = g->gameObject().GetComponent<RectTransform>()) {
            p.placed = true;
            p.rect = layout->screenRect();
            if (const Canvas* canvas = layout->canvas()) p.scale = canvas->scaleFactor();
        }
        if (auto* button = g->gameObject().GetComponent<Button>()) p.pressed = button->pressed();
        out.push_back(p);
    }
    return out;
}

}  // namespace engine
