#include "engine/render/sdl/TextCache.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::sdl {

namespace {
constexpr long kIdleFrames = 120;
constexpr long kSweepEvery = 30;
constexpr int kLargestPixelSize = 400;
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::print("render: no text rendering: ", TTF_GetError());
}

TextCache::~TextCache() {
    for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.image.texture);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    auto it = fonts_.find({pixelSize, bold});
    if (it != fonts_.end()) return it->second;
    if (!ttfReady_ || fontMissing_) return nullptr;
    TTF_Font* f = TTF_OpenFontIndex(fontPath_.c_str(), pixelSize, 0);
    if (!f) {
        fontMissing_ = true;
        Log::print("render: cannot open the font ", fontPath_, " (", TTF_GetError(),
                   "); texts are not drawn");
        return nullptr;
    }
    if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    fonts_[{pixelSize, bold}] = f;
    return f;
}

const TextImage* TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                Text::Align align) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kLargestPixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    std::string key = text;
    key += '\0';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + ":" +
           std::to_string(int(align));
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.image;
    }
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return nullptr;
    TTF_SetFontWrappedAlign(f, align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, wrapWidth);
    if (!surface) {
        Log::print("render: cannot render the text \"", text, "\": ", TTF_GetError());
        return nullptr;
    }
    Entry entry;
    entry.image.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.image.width = surface->w;
    entry.image.height = surface->h;
    entry.lastUsed = frame_;
    SDL_FreeSurface(surface);
    if (!entry.image.texture) return nullptr;
    SDL_SetTextureBlendMode(entry.image.texture, SDL_BLENDMODE_BLEND);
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
