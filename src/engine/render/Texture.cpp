#include "engine/render/Texture.h"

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

void Texture::ensurePainted() {
    if (!pendingPaint) return;
    // Dropped before painting, so a painter that reads its own picture paints it once.
    const auto paint = std::move(pendingPaint);
    pendingPaint = nullptr;
    pixels.assign(static_cast<size_t>(width) * height, 0u);
    paint(*this);
    ++version;
}

}  // namespace engine
