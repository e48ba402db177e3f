/*
 * Keeps what the renderer needs to draw engine pictures: uploaded textures and halved copies in
 * memory. A request goes through entryFor, which has the picture painted if need be and empties
 * the entry when the picture or its version changed, then through levelFor, which extends the
 * chain of halves to suit the size on screen. From the chosen level, get makes one upload per
 * layout, pixels returns a view, and sized resamples a window and remembers just the last result.
 * endFrame ages the entries and frees idle ones, so it has to run once a frame.
 */
#include "engine/render/sdl/TextureCache.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::sdl {

namespace {

/// Pictures not drawn for this many frames lose their uploads.
constexpr long kIdleFrames = 600;
constexpr long kSweepEvery = 60;

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_) release(entry);
}

// An Entry does not destroy its textures by itself, so this has to run before one is erased or
// refilled.
void TextureCache::release(Entry& entry) {
    for (auto& perLayout : entry.uploads) {
        for (Upload& u : perLayout)
            if (u.texture) SDL_DestroyTexture(u.texture);
        perLayout.clear();
    }
    entry.halves.clear();
}

void TextureCache::reset(Entry& entry, const Texture& picture) {
    release(entry);
    // The version is noted even for a picture that is then refused, so the refusal is logged once
    // per version and not at every draw.
    entry.version = picture.version;
    const size_t count = size_t(std::max(picture.width, 0)) * size_t(std::max(picture.height, 0));
    entry.drawable = count > 0 && picture.pixels.size() >= count;
    if (!entry.drawable) {
        Log::print("render: picture ", picture.name, " is ", picture.width, "x", picture.height,
                   " with ", picture.pixels.size(), " pixels; not drawn");
        return;
    }
    entry.opaque = std::all_of(picture.pixels.begin(), picture.pixels.begin() + count,
                               [](std::uint32_t p) { return (p >> 24) == 0xffu; });
}

// The result borrows its texels: it holds until the picture's pixels change or the entry is
// released.
Pixels TextureCache::level(const Entry& entry, const Texture& picture, size_t n) {
    if (n == 0) return {picture.width, picture.height, picture.pixels.data()};
    return entry.halves[n - 1];
}

Upload TextureCache::upload(const Pixels& picture, Layout layout, bool opaque) const {
    const int pad = layout == Layout::Padded ? 1 : 0;
    // A padded 4x3 picture becomes 6x5; the clamps below map its border columns 0 and 5 to picture
    // columns 0 and 3.
    const int w = picture.width + 2 * pad, h = picture.height + 2 * pad;
    std::vector<std::uint32_t> texels(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - pad, 0, picture.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - pad, 0, picture.width - 1);
            std::uint32_t p = toArgb(picture.data[size_t(sy) * picture.width + sx]);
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
    // The zero-alpha border keeps a padded upload from counting as opaque.
    u.opaque = opaque && !pad;
    return u;
}

TextureCache::Entry* TextureCache::entryFor(const std::shared_ptr<Texture>& picture,
                                            float screenWidth, float screenHeight) {
    if (!picture) return nullptr;
    // Painting comes before the version check, so the version compared and stored is the one that
    // painting leaves.
    picture->ensurePainted(screenWidth, screenHeight);
    Entry& entry = entries_[picture.get()];
    // The map is keyed by address, which a new picture can take over from a freed one; the weak
    // pointer tells them apart.
    if (entry.source.lock() != picture || entry.version != picture->version) {
        entry.source = picture;
        reset(entry, *picture);
    }
    entry.lastUsed = frame_ + 1;
    return entry.drawable ? &entry : nullptr;
}

size_t TextureCache::levelFor(Entry& entry, const Texture& picture, float screenWidth) {
    // The smallest copy still at least as wide as the draw, made on first need.
    auto smallest = [&] { return level(entry, picture, entry.halves.size()); };
    // A picture 1000 wide drawn at 200 gets halves of 500 and 250, and 125 would be too small. The
    // width test ends the loop when screenWidth is 0.
    while (smallest().width > 1 && smallest().width / 2 >= screenWidth)
        entry.halves.push_back(halve(smallest()));
    // An earlier, smaller draw may have made the chain longer than needed: with halves of 500 and
    // 250, a draw at 300 stops at level 1.
    size_t n = 0;
    while (n < entry.halves.size() && entry.halves[n].width >= screenWidth) ++n;
    return n;
}

const Upload* TextureCache::get(const std::shared_ptr<Texture>& picture, Layout layout,
                                float screenWidth) {
    Entry* entry = entryFor(picture, screenWidth);
    if (!entry) return nullptr;
    const size_t n = levelFor(*entry, *picture, screenWidth);
    auto& uploads = entry->uploads[size_t(layout)];
    // Levels passed over stay without a texture until asked for. Growing the vector can move its
    // uploads, which ends the validity of pointers got earlier for this picture and layout.
    if (uploads.size() <= n) uploads.resize(n + 1);
    if (!uploads[n].texture) uploads[n] = upload(level(*entry, *picture, n), layout, entry->opaque);
    return uploads[n].texture ? &uploads[n] : nullptr;
}

const Picture* TextureCache::sized(const std::shared_ptr<Texture>& picture, int width, int height,
                                   Window window) {
    Entry* entry = entryFor(picture, float(width), float(height));
    if (!entry || width <= 0 || height <= 0) return nullptr;
    Sized& s = sized_;
    if (s.source.lock() == picture && s.version == picture->version && s.width == width &&
        s.height == height && s.window == window)
        return &s.picture;
    s = Sized{picture, picture->version, width, height, window, {}};
    const Pixels source = level(*entry, *picture, levelFor(*entry, *picture, float(width)));
    Picture& out = s.picture;
    if (source.width == width && source.height == height) {
        // At its own size the window is a plain copy of the texels it covers.
        const int x0 = std::clamp(window.x, 0, width), y0 = std::clamp(window.y, 0, height);
        // At width 100, a window from -10 and 30 wide gives x0 = 0 and 20 columns; one starting at
        // 120 gives x0 = 100 and none.
        out.width = std::clamp(window.x + window.width, x0, width) - x0;
        out.height = std::clamp(window.y + window.height, y0, height) - y0;
        out.texels.resize(size_t(out.width) * out.height);
        for (int y = 0; y < out.height; ++y)
            std::copy_n(source.data + size_t(y0 + y) * width + x0, out.width,
                        out.texels.begin() + ptrdiff_t(y) * out.width);
    } else {
        out = resample(source, width, height, window);
    }
    return &out;
}

Pixels TextureCache::pixels(const std::shared_ptr<Texture>& picture, float screenWidth) {
    Entry* entry = entryFor(picture, screenWidth);
    if (!entry) return {};
    return level(*entry, *picture, levelFor(*entry, *picture, screenWidth));
}

void TextureCache::endFrame() {
    ++frame_;
    if (frame_ % kSweepEvery != 0) return;
    if (sized_.source.expired()) sized_ = Sized{};
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A picture last drawn in frame 60 is kept at the sweep of 660 (60 is not below 60) and
        // dropped at 720.
        if (it->second.source.expired() || it->second.lastUsed < frame_ - kIdleFrames) {
            release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
