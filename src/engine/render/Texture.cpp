#include "engine/render/Texture.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Texture> Texture::make(std::string name, int width, int height) {
    auto texture = std::make_shared<Texture>();
    texture->name = std::move(name);
    texture->width = width > 0 ? width : 0;
    texture->height = height > 0 ? height : 0;
    // Fully transparent until the maker fills it; version 1 marks fresh pixels to upload.
    texture->pixels.assign(static_cast<size_t>(texture->width) * texture->height, 0u);
    texture->version = 1;
    return texture;
}

std::shared_ptr<Texture> Texture::later(std::string name, int width, int height,
                                        std::function<void(Texture&)> paint) {
    auto texture = std::make_shared<Texture>();
    texture->name = std::move(name);
    texture->width = width > 0 ? width : 0;
    texture->height = height > 0 ? height : 0;
    texture->pendingPaint = std::move(paint);
    return texture;
}

std::shared_ptr<Texture> Texture::atShownSize(std::string name, int width, int height,
                                              std::function<void(Texture&, float, float)> paint) {
    auto texture = later(std::move(name), width, height, nullptr);
    texture->fullWidth = texture->width;
    texture->fullHeight = texture->height;
    texture->paintAtShownSize = std::move(paint);
    return texture;
}

void Texture::ensurePainted() { ensurePainted(float(fullWidth), float(fullHeight)); }

void Texture::ensurePainted(float shownWidth, float shownHeight) {
    if (paintAtShownSize) {
        if (fullWidth <= 0 || fullHeight <= 0) return;
        if (shownHeight <= 0.f) shownHeight = shownWidth * float(fullHeight) / float(fullWidth);
        shownWidth = std::min(shownWidth, float(fullWidth));
        shownHeight = std::min(shownHeight, float(fullHeight));
        // Painted again only for a draw that shows it much larger: a window that shrinks,
        // or grows a little, keeps the picture it has rather than waiting for a new one.
        constexpr float kGrowth = 1.1f;
        const bool painted = !pixels.empty();
        if (painted && shownWidth <= kGrowth * float(width) &&
            shownHeight <= kGrowth * float(height))
            return;
        paintAtShownSize(*this, shownWidth, shownHeight);
        width = std::clamp(width, 1, fullWidth);
        height = std::clamp(height, 1, fullHeight);
        pixels.resize(static_cast<size_t>(width) * height, 0u);
        // The first painting happens as the picture is first drawn, so nothing on screen
        // showed it before; a new painting replaces what is shown and must be drawn again.
        if (painted) ++version;
        return;
    }
    if (!pendingPaint) return;
    // Dropped before painting, so a painter that reads its own picture paints it once.
    const auto paint = std::move(pendingPaint);
    pendingPaint = nullptr;
    pixels.assign(static_cast<size_t>(width) * height, 0u);
    paint(*this);
    ++version;
}

}  // namespace engine
