/*
 * Stores the float picture and turns it into an 8-bit texture. Painting goes into the held rows,
 * and copyHeldRows dithers just those rows into the texture. A whole picture is copied once, while
 * a strip picture repeats hold, paint and copy from top to bottom.
 */
#include "scenes/art/Canvas.h"

#include <algorithm>
#include <cstdint>

#include "scenes/art/noise.h"

namespace art {

Rgba rgba(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

engine::Color toColor(const Rgba& c) { return {c.r, c.g, c.b, c.a}; }

// Members initialise in declaration order, so height_ is already at least 1 when it bounds the
// clamp, and strip_ is set before held_ and pixels_ use it.
Canvas::Canvas(int width, int height, Rgba fill, int rowsHeld)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      fill_(fill),
      strip_(std::clamp(rowsHeld, 1, height_)),
      held_(strip_),
      pixels_(static_cast<size_t>(width_) * held_, fill) {}

void Canvas::holdRows(int top) {
    top_ = top;
    // The last strip may be shorter: height 100 with strips of 40 holds 40, 40, then 20 rows.
    held_ = std::min(strip_, height_ - top);
    pixels_.assign(static_cast<size_t>(width_) * held_, fill_);
}

namespace {

std::uint8_t toByte(float v, float dither) {
    const float scaledValue = engine::clampf(v, 0.f, 1.f) * 255.f + dither;
    // The cast truncates, so 0.5 gives 127.5 plus the dither: 127 for a dither of 0.2, 128 for
    // 0.7. The clamp keeps full white plus dither at 255.
    return static_cast<std::uint8_t>(engine::clampf(scaledValue, 0.f, 255.f));
}

}  // namespace

std::shared_ptr<engine::Texture> Canvas::toTexture(std::string name, float pixelsPerUnit) const {
    auto texture = engine::Texture::make(std::move(name), width_, height_);
    texture->pixelsPerUnit = pixelsPerUnit;
    copyHeldRows(*texture);
    return texture;
}

std::shared_ptr<engine::Texture> Canvas::toTextureInStrips(std::string name, float pixelsPerUnit,
                                                           const std::function<void()>& layers) {
    auto texture = engine::Texture::make(std::move(name), width_, height_);
    texture->pixelsPerUnit = pixelsPerUnit;
    for (int top = 0; top < height_; top += strip_) {
        // Discards whatever was painted before, so layers must repaint everything for each strip.
        holdRows(top);
        layers();
        copyHeldRows(*texture);
    }
    return texture;
}

void Canvas::copyHeldRows(engine::Texture& texture) const {
    engine::inBands(top_, top_ + held_, width_, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < width_; ++x) {
                const Rgba& c = at(x, y);
                const float dither = hash01(x, y, 0x5eedu);
                const std::uint8_t a = toByte(c.a, dither);
                texture.at(x, y) = a == 0
                                       ? 0u
                                       : engine::packRGBA(toByte(c.r, dither), toByte(c.g, dither),
                                                          toByte(c.b, dither), a);
            }
        }
    });
}

}  // namespace art
