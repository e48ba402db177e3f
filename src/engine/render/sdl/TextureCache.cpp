#include "engine/render/sdl/TextureCache.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::sdl {

namespace {

/// Pictures not drawn for this many frames lose their uploads.
constexpr long kIdleFrames = 600;
constexpr long kSweepEvery = 60;
/// Resampled copies kept per picture (a picture that grows in an animation makes many).
constexpr size_t kSizesKept = 4;

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_) release(entry);
}

void TextureCache::release(Entry& entry) {
    for (auto& perLayout : entry.uploads) {
        for (Upload& u : perLayout)
            if (u.texture) SDL_DestroyTexture(u.texture);
        perLayout.clear();
    }
    entry.sized.clear();
}

void TextureCache::reset(Entry& entry, const Texture& picture) {
    release(entry);
    entry.levels.clear();
    entry.version = picture.version;
    const size_t count = size_t(std::max(picture.width, 0)) * size_t(std::max(picture.height, 0));
    if (count == 0 || picture.pixels.size() < count) {
        Log::print("render: picture ", picture.name, " is ", picture.width, "x", picture.height,
                   " with ", picture.pixels.size(), " pixels; not drawn");
        return;
    }
    entry.levels.push_back(
        {picture.width, picture.height,
         std::vector<std::uint32_t>(picture.pixels.begin(), picture.pixels.begin() + count)});
    entry.opaque = std::all_of(picture.pixels.begin(), picture.pixels.begin() + count,
                               [](std::uint32_t p) { return (p >> 24) == 0xffu; });
}

Upload TextureCache::upload(const Picture& picture, Layout layout, bool opaque) const {
    const int pad = layout == Layout::Padded ? 1 : 0;
    const int w = picture.width + 2 * pad, h = picture.height + 2 * pad;
    std::vector<std::uint32_t> texels(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - pad, 0, picture.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - pad, 0, picture.width - 1);
            std::uint32_t p = toArgb(picture.texels[size_t(sy) * picture.width + sx]);
            // The border keeps its neighbour's colour at zero alpha: filtering into it then
            // fades the edge instead of darkening it.
            if (pad && (x == 0 || y == 0 || x == w - 1 || y == h - 1)) p &= 0x00ffffffu;
            texels[size_t(y) * w + x] = p;
        }
    }
    Upload u;
    u.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!u.texture) {
        Log::print("render: cannot upload a ", w, "x", h, " picture: ", SDL_GetError());
        return u;
    }
    SDL_UpdateTexture(u.texture, nullptr, texels.data(), w * 4);
    SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
    u.width = picture.width;
    u.height = picture.height;
    u.pad = pad;
    u.opaque = opaque && !pad;
    return u;
}

TextureCache::Entry* TextureCache::entryFor(const std::shared_ptr<Texture>& picture) {
    if (!picture) return nullptr;
    Entry& entry = entries_[picture.get()];
    if (entry.source.lock() != picture || entry.version != picture->version) {
        entry.source = picture;
        reset(entry, *picture);
    }
    entry.lastUsed = frame_ + 1;
    return entry.levels.empty() ? nullptr : &entry;
}

size_t TextureCache::levelFor(Entry& entry, float screenWidth) {
    // The smallest copy still at least as wide as the draw, made on first need.
    while (entry.levels.back().width > 1 && entry.levels.back().width / 2 >= screenWidth)
        entry.levels.push_back(halve(entry.levels.back()));
    size_t level = 0;
    while (level + 1 < entry.levels.size() && entry.levels[level + 1].width >= screenWidth) ++level;
    return level;
}

const Upload* TextureCache::get(const std::shared_ptr<Texture>& picture, Layout layout,
                                float screenWidth) {
    Entry* entry = entryFor(picture);
    if (!entry) return nullptr;
    const size_t level = levelFor(*entry, screenWidth);
    auto& uploads = entry->uploads[size_t(layout)];
    if (uploads.size() <= level) uploads.resize(level + 1);
    if (!uploads[level].texture)
        uploads[level] = upload(entry->levels[level], layout, entry->opaque);
    return uploads[level].texture ? &uploads[level] : nullptr;
}

const Picture* TextureCache::sized(const std::shared_ptr<Texture>& picture, int width, int height) {
    Entry* entry = entryFor(picture);
    if (!entry || width <= 0 || height <= 0) return nullptr;
    for (Sized& s : entry->sized) {
        if (s.picture.width == width && s.picture.height == height) {
            s.lastUsed = frame_;
            return &s.picture;
        }
    }
    if (entry->sized.size() >= kSizesKept) {
        entry->sized.erase(std::min_element(
            entry->sized.begin(), entry->sized.end(),
            [](const Sized& a, const Sized& b) { return a.lastUsed < b.lastUsed; }));
    }
    const Picture& source = entry->levels[levelFor(*entry, float(width))];
    entry->sized.push_back({source.width == width && source.height == height
                                ? source
                                : resample(source, width, height),
                            frame_});
    return &entry->sized.back().picture;
}

Pixels TextureCache::pixels(const std::shared_ptr<Texture>& picture, float screenWidth) {
    Entry* entry = entryFor(picture);
    if (!entry) return {};
    const Picture& p = entry->levels[levelFor(*entry, screenWidth)];
    return {p.width, p.height, p.texels.data()};
}

void TextureCache::endFrame() {
    ++frame_;
    if (frame_ % kSweepEvery != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired() || it->second.lastUsed < frame_ - kIdleFrames) {
            release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
