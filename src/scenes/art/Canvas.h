#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace art {

/// A colour with straight (not premultiplied) alpha, every channel 0 to 1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba rgba(const engine::Color& c);
engine::Color toColor(const Rgba& c);
/// Linear blend of every channel, alpha included.
Rgba mix(const Rgba& from, const Rgba& to, float t);
/// Scales red, green and blue (above 1 brightens), keeping alpha.
Rgba scaled(const Rgba& c, float factor);
Rgba withAlpha(Rgba c, float alpha);

/// A float RGBA picture that shapes are composited onto. Row 0 is at the top; pixel (x, y)
/// covers [x, x + 1) x [y, y + 1), so its centre is (x + 0.5, y + 0.5).
class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    /// Composites `c` over pixel (x, y), its alpha scaled by `coverage` (0 to 1).
    void blend(int x, int y, const Rgba& c, float coverage = 1);

    /// Composites `shade(centre)` over every pixel of the box [x0, x1) x [y0, y1), clipped
    /// to the canvas. `shade` takes the pixel centre and returns the colour to lay on, its
    /// alpha already multiplied by the shape's coverage of that pixel.
    template <class Shade>
    void paint(Shade&& shade, int x0 = 0, int y0 = 0, int x1 = INT_MAX, int y1 = INT_MAX) {
        x0 = x0 < 0 ? 0 : x0;
        y0 = y0 < 0 ? 0 : y0;
        x1 = x1 > width_ ? width_ : x1;
        y1 = y1 > height_ ? height_ : y1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) blend(x, y, shade(engine::Vec2(x + 0.5f, y + 0.5f)));
    }

    /// 8-bit copy of the picture. A tiny fixed dither keeps soft gradients free of bands.
    std::shared_ptr<engine::Texture> toTexture(std::string name, float pixelsPerUnit = 100.f) const;

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

}  // namespace art
