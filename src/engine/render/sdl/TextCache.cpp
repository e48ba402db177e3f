/*
 * Renders texts with SDL_ttf and keeps each as an SDL texture under a key made of its wording,
 * size, weight, wrap width, alignment and colour. A call to get either finds that texture and
 * marks it used in the current frame, or sets the one shared face to the asked size and weight,
 * renders, uploads and stores the result. endFrame advances the count that ages the entries and
 * destroys idle ones at intervals, so it has to run once a frame.
 */
#include "engine/render/sdl/TextCache.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace engine::sdl {

namespace {

// Counted in endFrame calls: a text last used at frame 10 survives the sweep at 120 (10 is not
// below 0) and goes at 150 (10 is below 30).
constexpr long kIdleFrames = 120;
constexpr long kSweepEvery = 30;
constexpr int kLargestPixelSize = 400;

SDL_Color toSdlColor(const Color& c) {
    // The added half rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and 1 gives 255.5,
    // cut to 255.
    auto v = [](float x) { return Uint8(clampf(x, 0, 1) * 255.f + 0.5f); };
    return {v(c.r), v(c.g), v(c.b), v(c.a)};
}

/// Scales the alpha of a rendered text (32-bit pixels with alpha) by `alpha` / 255.
void fade(SDL_Surface* surface, Uint8 alpha) {
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel != 4 || !f->Amask || SDL_LockSurface(surface) != 0) return;
    for (int y = 0; y < surface->h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 a = (row[x] & f->Amask) >> f->Ashift;
            // Colour bits stay as they are. Adding 127 rounds the division, so a pixel alpha of
            // 200 faded by 128 gives 25727 / 255 = 100.
            row[x] = (row[x] & ~f->Amask) | ((a * alpha + 127) / 255) << f->Ashift;
        }
    }
    SDL_UnlockSurface(surface);
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string fontAsset)
    : renderer_(renderer), fontAsset_(std::move(fontAsset)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::print("render: no text rendering: ", TTF_GetError());
}

TextCache::~TextCache() {
    for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.image.texture);
    if (font_) TTF_CloseFont(font_);
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    if (!font_) {
        // A failed opening is final for this cache, which spares a file access and a log line for
        // each text drawn later.
        if (!ttfReady_ || fontMissing_) return nullptr;
        const std::string file = (Resources::folder() / fontAsset_).string();
        SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
        // The 1 hands the stream to SDL_ttf, which closes it with the font or when opening fails.
        font_ = in ? TTF_OpenFontIndexRW(in, 1, pixelSize, 0) : nullptr;
        if (!font_) {
            fontMissing_ = true;
            Log::print("render: cannot open the font ", file, " (",
                       in ? TTF_GetError() : "no such file", "); texts are not drawn");
            return nullptr;
        }
        fontSize_ = pixelSize;
    }
    // Resizing the face drops only its glyph cache, and every text is kept as a picture.
    if (pixelSize != fontSize_) {
        if (TTF_SetFontSize(font_, pixelSize) != 0) {
            Log::print("render: the font has no size ", pixelSize, ": ", TTF_GetError());
            return nullptr;
        }
        fontSize_ = pixelSize;
    }
    if (bold != fontBold_) {
        TTF_SetFontStyle(font_, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        fontBold_ = bold;
    }
    return font_;
}

const TextImage* TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                Text::Align align, const Color& color) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kLargestPixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    std::string key = text;
    // The zero byte ends the wording, so "a1" at size 2 and "a" at size 12 get different keys.
    key += '\0';
    const SDL_Color c = toSdlColor(color);
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + ":" +
           std::to_string(int(align)) + ":" +
           std::to_string(std::uint32_t(c.r) | c.g << 8 | c.b << 16 | std::uint32_t(c.a) << 24);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.image;
    }
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return nullptr;
    TTF_SetFontWrappedAlign(f, align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_CENTER);
    // Rendered at full alpha, so that fade alone applies the colour's transparency.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{c.r, c.g, c.b, 255}, wrapWidth);
    if (!surface) {
        Log::print("render: cannot render the text \"", text, "\": ", TTF_GetError());
        return nullptr;
    }
    if (c.a < 255) fade(surface, c.a);
    Entry entry;
    entry.image.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.image.width = surface->w;
    entry.image.height = surface->h;
    entry.lastUsed = frame_;
    SDL_FreeSurface(surface);
    if (!entry.image.texture) return nullptr;
    SDL_SetTextureBlendMode(entry.image.texture, SDL_BLENDMODE_BLEND);
    // Map elements stay put when the table grows, so the returned pointer holds until endFrame
    // drops the entry.
    return &texts_.emplace(std::move(key), entry).first->second.image;
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % kSweepEvery != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed < frame_ - kIdleFrames) {
            SDL_DestroyTexture(it->second.image.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
