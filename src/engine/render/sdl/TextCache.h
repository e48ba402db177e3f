#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/ui/UI.h"

namespace engine::sdl {

/// A rendered text in its colour and alpha, ready to copy unscaled (tinting a copy is slow in
/// SDL's software renderer, so the colour is part of the cached picture).
struct TextImage {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

/// Texts rendered through SDL_ttf from one font among the game's resources (UTF-8, so any
/// script the font covers), kept while they are drawn and dropped a while after. The font is
/// opened once, at the first text, and read from its file as glyphs are needed (the file is
/// large: it covers Chinese); that one face is set to each text's size and weight in turn.
class TextCache {
public:
    /// The font the game ships with its resources, and its licence beside it.
    static constexpr const char* kGameFont = "fonts/wqy-microhei.ttc";

    TextCache(SDL_Renderer* renderer, std::string fontAsset = kGameFont);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// `text` at `pixelSize` in `color`, its lines broken to fit `wrapWidth` pixels (0: only
    /// at line breaks) and aligned as asked; nullptr for an empty text or when the font is
    /// missing.
    const TextImage* get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                         Text::Align align, const Color& color);
    void endFrame();

private:
    /// The face at `pixelSize` and weight; nullptr when the font cannot be opened.
    TTF_Font* font(int pixelSize, bool bold);
    struct Entry {
        TextImage image;
        long lastUsed = 0;
    };

    SDL_Renderer* renderer_;
    std::string fontAsset_;
    bool ttfReady_ = false;
    bool fontMissing_ = false;
    TTF_Font* font_ = nullptr;
    int fontSize_ = 0;
    bool fontBold_ = false;
    std::unordered_map<std::string, Entry> texts_;
    long frame_ = 0;
};

}  // namespace engine::sdl
