#include "scenes/art/Canvas.h"

#include <algorithm>
#include <cstdint>

#include "scenes/art/noise.h"

namespace art {

Rgba rgba(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

engine::Color toColor(const Rgba& c) { return {c.r, c.g, c.b, c.a}; }

Rgba mix(const Rgba& from, const Rgba& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Rgba scaled(const Rgba& c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

Rgba withAlpha(Rgba c, float alpha) {
    c.a = alpha;
    return c;
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

void Canvas::blend(int x, int y, const Rgba& c, float coverage) {
    const float sa = engine::clampf(c.a * coverage, 0.f, 1.f);
    if (sa <= 0.f) return;
    Rgba& d = at(x, y);
    const float da = d.a * (1.f - sa);
    const float outA = sa + da;
    d.r = (c.r * sa + d.r * da) / outA;
    d.g = (c.g * sa + d.g * da) / outA;
    d.b = (c.b * sa + d.b * da) / outA;
    d.a = outA;
}

namespace {

std::uint8_t toByte(float v, float dither) {
    const float scaledValue = engine::clampf(v, 0.f, 1.f) * 255.f + dither;
    return static_cast<std::uint8_t>(engine::clampf(scaledValue, 0.f, 255.f));
}

}  // namespace

std::shared_ptr<engine::Texture> Canvas::toTexture(std::string name, float pixelsPerUnit) const {
    auto texture = engine::Texture::make(std::move(name), width_, height_);
    texture->pixelsPerUnit = pixelsPerUnit;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgba& c = at(x, y);
            const float dither = hash01(x, y, 0x5eedu);
            const std::uint8_t a = toByte(c.a, dither);
            texture->at(x, y) = a == 0 ? 0u
                                       : engine::packRGBA(toByte(c.r, dither), toByte(c.g, dither),
                                                          toByte(c.b, dither), a);
        }
    }
    return texture;
}

}  // namespace art
