#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RowBands.h"
#include "engine/render/Texture.h"

namespace art {

/// A colour with straight (not premultiplied) alpha, every channel 0 to 1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba rgba(const engine::Color& c);
engine::Color toColor(const Rgba& c);
/// Linear blend of every channel, alpha included.
inline Rgba mix(const Rgba& from, const Rgba& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}
/// Scales red, green and blue (above 1 brightens), keeping alpha.
inline Rgba scaled(const Rgba& c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}
inline Rgba withAlpha(Rgba c, float alpha) {
    c.a = alpha;
    return c;
}

/// A float RGBA picture that shapes are composited onto. Row 0 is at the top; pixel (x, y)
/// covers [x, x + 1) x [y, y + 1), so its centre is (x + 0.5, y + 0.5). A large picture may
/// hold only a strip of `rowsHeld` rows at a time (see `toTextureInStrips`); `at` and
/// `blend` then reach only the rows held.
class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {}, int rowsHeld = INT_MAX);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y - top_) * width_ + x]; }
    const Rgba& at(int x, int y) const {
        return pixels_[static_cast<size_t>(y - top_) * width_ + x];
    }

    /// Composites `c` over pixel (x, y), its alpha scaled by `coverage` (0 to 1).
    void blend(int x, int y, const Rgba& c, float coverage = 1) {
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

    /// Composites `shade(centre)` over every pixel of the box [x0, x1) x [y0, y1), clipped
    /// to the canvas (to the rows it holds). `shade` takes the pixel centre and returns the colour
    /// to lay on, its alpha already multiplied by the shape's coverage of that pixel; it is called
    /// from several threads at once, so it must not change anything.
    template <class Shade>
    void paint(Shade&& shade, int x0 = 0, int y0 = 0, int x1 = INT_MAX, int y1 = INT_MAX) {
        x0 = x0 < 0 ? 0 : x0;
        y0 = y0 < top_ ? top_ : y0;
        x1 = x1 > width_ ? width_ : x1;
        y1 = y1 > top_ + held_ ? top_ + held_ : y1;
        engine::inBands(y0, y1, x1 - x0, [&](int from, int to) {
            for (int y = from; y < to; ++y)
                for (int x = x0; x < x1; ++x) blend(x, y, shade(engine::Vec2(x + 0.5f, y + 0.5f)));
        });
    }

    /// 8-bit copy of the picture. A tiny fixed dither keeps soft gradients free of bands.
    std::shared_ptr<engine::Texture> toTexture(std::string name, float pixelsPerUnit = 100.f) const;
    /// The 8-bit picture `layers()` paints, painted one strip of `rowsHeld` rows at a time:
    /// `layers` runs once for each strip, the canvas holding only that strip (cleared to the
    /// fill), whose rows are then copied as `toTexture` would. For pictures painted through
    /// `paint` alone, whose pixels do not depend on their neighbours, the picture is the same
    /// as painted whole, without the floats of every row at once.
    std::shared_ptr<engine::Texture> toTextureInStrips(std::string name, float pixelsPerUnit,
                                                       const std::function<void()>& layers);

private:
    void holdRows(int top);
    void copyHeldRows(engine::Texture& texture) const;

    int width_;
    int height_;
    Rgba fill_;
    int strip_;     ///< rows held at most
    int top_ = 0;   ///< the first row held
    int held_ = 0;  ///< how many rows are held
    std::vector<Rgba> pixels_;
};

}  // namespace art
