/*
 * Turns a parent object and a few numbers into placed interface objects. `element` creates and
 * positions the child; `picture` and `label` build on it, `panel` on `picture`, and `button` on
 * `panel` and `label`, so a change to placement in `element` reaches them all. Panel pictures come
 * from one cache that lives as long as the program. `fade` stands apart: it only assembles
 * animation data and touches no scene object.
 */
#include "scenes/hudWidgets.h"

#include <cmath>
#include <map>
#include <tuple>

#include "localization/Localize.h"
#include "scenes/art/hud.h"

using namespace engine;

namespace hud {

namespace {

/// Panel pictures are drawn at this many pixels per canvas pixel.
constexpr float kPanelDetail = 2.f;

std::shared_ptr<Texture> panelPicture(Vec2 size, Color color, float radius) {
    using Key = std::tuple<int, int, int, std::uint32_t>;
    static std::map<Key, std::shared_ptr<Texture>> cache;
    const int w = int(std::lround(size.x * kPanelDetail));
    const int h = int(std::lround(size.y * kPanelDetail));
    // Clamping comes before the cast because a value above 1 would wrap in eight bits; 0.5 becomes
    // 128.
    const auto channel = [](float v) { return std::uint8_t(std::lround(clampf(v, 0, 1) * 255)); };
    const Key key{w, h, int(std::lround(radius * kPanelDetail)),
                  packRGBA(channel(color.r), channel(color.g), channel(color.b), channel(color.a))};
    // A new key yields an empty pointer here, which the next line fills through the reference, so
    // one lookup serves both cases.
    auto& picture = cache[key];
    if (!picture) picture = art::roundedPanelWhenShown(w, h, radius * kPanelDetail, color);
    return picture;
}

}  // namespace

RectTransform& element(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset,
                       Vec2 size) {
    GameObject& g = GameObject::Create(name, &parent);
    auto& rect = g.AddComponent<RectTransform>();
    // Both anchors share one point, so `size` is the element's full size and not an addition to a
    // stretched span.
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = offset;
    rect.sizeDelta = size;
    return rect;
}

Image& picture(GameObject& parent, const std::string& name, std::shared_ptr<Texture> sprite,
               Vec2 anchor, Vec2 offset, Vec2 size, Color tint) {
    auto& image = element(parent, name, anchor, offset, size).gameObject().AddComponent<Image>();
    image.sprite = std::move(sprite);
    image.color = tint;
    image.raycastTarget = false;
    return image;
}

Image& panel(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
             Color color, float radius) {
    // The colour is already painted into the picture, so the tint stays white; passing it again
    // would multiply it twice.
    return picture(parent, name, panelPicture(size, color, radius), anchor, offset, size);
}

Text& label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor,
            Vec2 offset, Vec2 size, int fontSize, Color color, bool bold, const std::string& key) {
    GameObject& g = element(parent, name, anchor, offset, size).gameObject();
    auto& t = g.AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    if (!key.empty()) g.AddComponent<Localize>().Key = key;
    return t;
}

GameObject& button(GameObject& parent, const std::string& name, const std::string& captionKey,
                   Vec2 offset, Vec2 size, Color color, std::function<void()> onClick) {
    // A radius of half the height makes the ends round: a height of 58 gives 29.
    Image& back = panel(parent, name, {0.5f, 0.5f}, offset, size, color, size.y * 0.5f);
    // `picture` switched this off, and the button needs it to receive presses.
    back.raycastTarget = true;
    back.gameObject().AddComponent<Button>().addListener(std::move(onClick));
    label(back.gameObject(), "Caption", captionKey, {0.5f, 0.5f}, {0, 2}, size, 26, Color::white(),
          true, captionKey);
    return back.gameObject();
}

AnimationClip fade(const std::vector<std::string>& paths, float from, float to, float length) {
    AnimationClip clip;
    clip.length = length;
    for (const auto& path : paths) {
        AnimationTrack track;
        track.path = path;
        track.property = AnimationTrack::Property::Alpha;
        // An alpha key carries its value in the first colour channel; the other two are unused
        // zeros.
        track.keys = {{0, Color(from, 0, 0)}, {length, Color(to, 0, 0)}};
        clip.tracks.push_back(track);
    }
    return clip;
}

}  // namespace hud
