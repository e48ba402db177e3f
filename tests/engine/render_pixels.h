#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "engine/app/Runtime.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

/// Reading what the offscreen renderer drew, in screen pixels with the origin at the bottom
/// left (as the game's input and camera use them).
namespace render_pixels {

/// A headless runtime's settings for a screen of this size.
inline engine::Runtime::Config screenOf(int width, int height) {
    engine::Runtime::Config c;
    c.screenWidth = width;
    c.screenHeight = height;
    return c;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb rgb(const engine::Color& c) {
    return {int(c.r * 255.f + 0.5f), int(c.g * 255.f + 0.5f), int(c.b * 255.f + 0.5f)};
}

inline Rgb at(const engine::sdl::OffscreenRenderer& r, engine::Vec2 screen) {
    const std::uint32_t p = r.pixel(int(screen.x), r.height() - 1 - int(screen.y));
    return {int(p & 0xffu), int(p >> 8 & 0xffu), int(p >> 16 & 0xffu)};
}

inline bool close(const Rgb& a, const Rgb& b, int tolerance = 24) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

/// Pixels of `area` (screen pixels, origin bottom-left) that differ from `colour`.
inline int countDiffering(const engine::sdl::OffscreenRenderer& r, const engine::Rect& area,
                          const Rgb& colour, int tolerance = 24) {
    int n = 0;
    for (int y = int(area.y); y < int(area.y + area.h); ++y)
        for (int x = int(area.x); x < int(area.x + area.w); ++x)
            if (!close(at(r, {float(x), float(y)}), colour, tolerance)) ++n;
    return n;
}

inline int countClose(const engine::sdl::OffscreenRenderer& r, const engine::Rect& area,
                      const Rgb& colour, int tolerance = 24) {
    return int(area.w) * int(area.h) - countDiffering(r, area, colour, tolerance);
}

/// The main camera, looking at the origin with `halfHeight` scene units above and below.
inline engine::Camera& makeCamera(const engine::Color& background, float halfHeight = 5.f) {
    engine::GameObject& g = engine::GameObject::Create("Main Camera");
    g.tag = "MainCamera";
    g.transform().localPosition = {0, 0, -10};
    auto& camera = g.AddComponent<engine::Camera>();
    camera.orthographicSize = halfHeight;
    camera.backgroundColor = background;
    return camera;
}

inline std::shared_ptr<engine::Texture> solidPicture(const engine::Color& c, int w = 8, int h = 8) {
    auto t = engine::Texture::make("solid", w, h);
    const Rgb v = rgb(c);
    for (auto& p : t->pixels)
        p = engine::packRGBA(std::uint8_t(v.r), std::uint8_t(v.g), std::uint8_t(v.b),
                             std::uint8_t(c.a * 255.f + 0.5f));
    return t;
}

/// A canvas filling the screen, scaled 1:1 with screen pixels.
inline engine::GameObject& makeCanvas() {
    engine::GameObject& g = engine::GameObject::Create("Canvas");
    g.AddComponent<engine::Canvas>().scaleWithScreen = false;
    g.AddComponent<engine::RectTransform>().stretch();
    return g;
}

/// A UI element of `size` pixels centred at `centre` (screen pixels) under `parent`.
inline engine::GameObject& makeElement(engine::GameObject& parent, const char* name,
                                       engine::Vec2 centre, engine::Vec2 size) {
    engine::GameObject& g = engine::GameObject::Create(name, &parent);
    auto& rt = g.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = centre;
    rt.sizeDelta = size;
    return g;
}

}  // namespace render_pixels
