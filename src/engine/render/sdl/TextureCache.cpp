#include "engine/render/sdl/TextureCache.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::sdl {

namespace {

/// Pictures not drawn for this many frames lose their uploads.
constexpr long kIdleFrames = 600;
constexpr long kSweepEvery = 60;

std::uint32_t channelOf(std::uint32_t p, int shift) { return (p >> shift) & 0xffu; }

/// The mean of up to four texels, colours weighted by their alpha.
std::uint32_t average(const std::uint32_t* texels, int count) {
    std::uint32_t alpha = 0, r = 0, g = 0, b = 0, plainR = 0, plainG = 0, plainB = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = texels[i], a = channelOf(p, 24);
        alpha += a;
        r += channelOf(p, 0) * a;
        g += channelOf(p, 8) * a;
        b += channelOf(p, 16) * a;
        plainR += channelOf(p, 0);
        plainG += channelOf(p, 8);
        plainB += channelOf(p, 16);
    }
    if (alpha > 0) {
        r = (r + alpha / 2) / alpha;
        g = (g + alpha / 2) / alpha;
        b = (b + alpha / 2) / alpha;
    } else {
        r = plainR / count;
        g = plainG / count;
        b = plainB / count;
    }
    const std::uint32_t a = (alpha + count / 2) / count;
    return r | g << 8 | b << 16 | a << 24;
}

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
}

Upload TextureCache::upload(const Level& level, Layout layout) const {
    const int repeats = layout == Layout::WrappedX ? 2 : 1;
    const int pad = layout == Layout::Padded ? 1 : 0;
    const int w = level.width * repeats + 2 * pad, h = level.height + 2 * pad;
    std::vector<std::uint32_t> texels(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - pad, 0, level.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - pad, 0, level.width * repeats - 1) % level.width;
            std::uint32_t p = level.pixels[size_t(sy) * level.width + sx];
            // The border keeps its neighbour's colour at zero alpha: filtering into it then
            // fades the edge instead of darkening it.
            if (pad && (x == 0 || y == 0 || x == w - 1 || y == h - 1)) p &= 0x00ffffffu;
            texels[size_t(y) * w + x] = p;
        }
    }
    Upload u;
    u.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!u.texture) {
        Log::print("render: cannot upload a ", w, "x", h, " picture: ", SDL_GetError());
        return u;
    }
    SDL_UpdateTexture(u.texture, nullptr, texels.data(), w * 4);
    SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
    u.width = level.width * repeats;
    u.height = level.height;
    u.pad = pad;
    return u;
}

const Upload* TextureCache::get(const std::shared_ptr<Texture>& picture, Layout layout,
                                float screenWidth) {
    if (!picture) return nullptr;
    Entry& entry = entries_[picture.get()];
    if (entry.source.lock() != picture || entry.version != picture->version) {
        entry.source = picture;
        reset(entry, *picture);
    }
    entry.lastUsed = frame_ + 1;
    if (entry.levels.empty()) return nullptr;

    // The smallest copy still at least as wide as the draw, made on first need.
    while (entry.levels.back().width > 1 && entry.levels.back().width / 2 >= screenWidth) {
        const Level& big = entry.levels.back();
        Level half{std::max(1, big.width / 2), std::max(1, big.height / 2), {}};
        half.pixels.resize(size_t(half.width) * half.height);
        for (int y = 0; y < half.height; ++y) {
            for (int x = 0; x < half.width; ++x) {
                const int x0 = std::min(2 * x, big.width - 1),
                          x1 = std::min(2 * x + 1, big.width - 1);
                const int y0 = std::min(2 * y, big.height - 1),
                          y1 = std::min(2 * y + 1, big.height - 1);
                const std::uint32_t quad[4] = {big.pixels[size_t(y0) * big.width + x0],
                                               big.pixels[size_t(y0) * big.width + x1],
                                               big.pixels[size_t(y1) * big.width + x0],
                                               big.pixels[size_t(y1) * big.width + x1]};
                half.pixels[size_t(y) * half.width + x] = average(quad, 4);
            }
        }
        entry.levels.push_back(std::move(half));
    }
    size_t level = 0;
    while (level + 1 < entry.levels.size() && entry.levels[level + 1].width >= screenWidth) ++level;

    auto& uploads = entry.uploads[size_t(layout)];
    if (uploads.size() <= level) uploads.resize(level + 1);
    if (!uploads[level].texture) uploads[level] = upload(entry.levels[level], layout);
    return uploads[level].texture ? &uploads[level] : nullptr;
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
