#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A picture in memory: RGBA8 pixels, row 0 at the top. Made by the game's procedural art
/// or loaded from a file; the renderer uploads it on first use (`version` tells it when the
/// pixels changed). A picture may be left to be painted until it is first needed.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  ///< 0xAABBGGRR (bytes R, G, B, A in memory)
    std::uint64_t version = 0;
    /// Pixels per scene unit when a sprite shows it at its natural size.
    float pixelsPerUnit = 100.f;

    static std::shared_ptr<Texture> make(std::string name, int width, int height);
    /// A `width` x `height` picture whose pixels stay empty until `ensurePainted`, which has
    /// `paint` fill them (in `width` x `height`, as `make` leaves them) once.
    static std::shared_ptr<Texture> later(std::string name, int width, int height,
                                          std::function<void(Texture&)> paint);
    /// A picture of at most `width` x `height` painted when first drawn, with no more detail
    /// than the draw shows: `paint(picture, shownWidth, shownHeight)` is given the size in
    /// texels the draw shows the whole picture at, and sets the picture's size (within
    /// `width` x `height`), `pixelsPerUnit` and pixels. A draw that shows it more than a
    /// tenth larger than it was painted has it painted again, up to its full size.
    static std::shared_ptr<Texture> atShownSize(std::string name, int width, int height,
                                                std::function<void(Texture&, float, float)> paint);
    /// Paints a picture made by `later` if that is still to do, and one made by `atShownSize`
    /// at its full size; anything that reads the pixels of such a picture calls this first.
    void ensurePainted();
    /// As `ensurePainted`, for a draw that shows the whole picture `shownWidth` x
    /// `shownHeight` texels (a height of 0: in the picture's own shape); the renderer calls this.
    void ensurePainted(float shownWidth, float shownHeight = 0.f);

    std::function<void(Texture&)> pendingPaint;  ///< set until a `later` picture is painted
    /// Set for a picture made by `atShownSize`, with the size it may grow to.
    std::function<void(Texture&, float, float)> paintAtShownSize;
    int fullWidth = 0, fullHeight = 0;
    std::uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline constexpr std::uint32_t packRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                        std::uint8_t a = 255) {
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 |
           std::uint32_t(a) << 24;
}

}  // namespace engine
