#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"

namespace engine::sdl {

/// Pixels painted on the CPU: `width` x `height` of them, 0xAARRGGBB (as SDL takes them).
struct Painted {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    void reset(int w, int h) {
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h), 0u);
    }
};

/// One painted picture per drawable (keyed by its component), kept as a texture and painted
/// again only when its `Look` changes. SDL's software renderer pays dearly for tinting,
/// stretching and triangles but copies an unscaled picture quickly, so a drawable at rest
/// costs one copy a frame. `Look` holds everything the picture depends on, and `==`.
template <class Look>
class PaintedCache {
public:
    explicit PaintedCache(SDL_Renderer* target) : target_(target) {}
    ~PaintedCache() {
        for (auto& [key, shown] : shown_)
            if (shown.texture) SDL_DestroyTexture(shown.texture);
    }
    PaintedCache(const PaintedCache&) = delete;
    PaintedCache& operator=(const PaintedCache&) = delete;

    /// Copies `owner`'s picture with its top-left corner at `at`; `paint(Painted&)` makes it
    /// when there is none yet or `look` differs from the last one.
    template <class Paint>
    void draw(Object& owner, const Look& look, SDL_Point at, Paint&& paint) {
        drawFaded(owner, look, 1.f, at, [&](Painted& out, float) { paint(out); });
    }

    /// As `draw`, the picture shown at `alpha` (0 to 1) of its opacity;
    /// `paint(Painted&, float alpha)` paints it at the alpha given. A steady alpha is painted
    /// in, where it costs nothing a frame; once only the alpha of a drawable moves (a fade, a
    /// beating glow) its picture is painted opaque once and faded instead of being painted
    /// again every frame: a small one by scaling its kept pixels' alpha into the texture
    /// (SDL's software renderer blends a faded copy several times slower than a plain one),
    /// a large one as it is copied.
    template <class Paint>
    void drawFaded(Object& owner, const Look& look, float alpha, SDL_Point at, Paint&& paint) {
        Shown& s = shown_[&owner];
        const std::shared_ptr<Object> self = owner.sharedFromThis();
        if (s.owner.lock() != self) {
            if (s.texture) SDL_DestroyTexture(s.texture);
            s = Shown{};
            s.owner = self;
        }
        s.lastUsed = frame_;
        const bool sameLook = s.texture && s.look == look;
        if (sameLook && s.alpha != alpha) s.fadesOnCopy = true;
        const float paintedAlpha = s.fadesOnCopy ? 1.f : alpha;
        if (!sameLook || s.alpha != paintedAlpha) {
            paint(scratch_, paintedAlpha);
            if (scratch_.width <= 0 || scratch_.height <= 0) return;
            if (s.width != scratch_.width || s.height != scratch_.height) {
                if (s.texture) SDL_DestroyTexture(s.texture);
                s.texture =
                    SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, scratch_.width, scratch_.height);
                if (!s.texture) {
                    Log::print("render: cannot make a ", scratch_.width, "x", scratch_.height,
                               " picture: ", SDL_GetError());
                    s.width = s.height = 0;
                    return;
                }
                s.width = scratch_.width;
                s.height = scratch_.height;
            }
            SDL_UpdateTexture(s.texture, nullptr, scratch_.pixels.data(), s.width * 4);
            s.opaque = std::all_of(scratch_.pixels.begin(), scratch_.pixels.end(),
                                   [](std::uint32_t p) { return (p >> 24) == 0xffu; });
            s.look = look;
            s.alpha = paintedAlpha;
            s.kept.clear();
            if (s.fadesOnCopy && scratch_.pixels.size() <= kFadedKept) s.kept = scratch_.pixels;
            s.uploadedFade = 255;
            // The texture keeps the picture; a large buffer is not held for the next one.
            if (scratch_.pixels.size() > kScratchKept) scratch_ = Painted{};
        }
        const auto fade =
            Uint8(s.fadesOnCopy ? std::lround(std::clamp(alpha, 0.f, 1.f) * 255.f) : 255);
        if (!s.kept.empty() && fade != s.uploadedFade) {
            faded_.resize(s.kept.size());
            for (size_t i = 0; i < s.kept.size(); ++i) {
                const std::uint32_t p = s.kept[i], a = ((p >> 24) * fade + 127) / 255;
                faded_[i] = (p & 0xffffffu) | (a << 24);
            }
            SDL_UpdateTexture(s.texture, nullptr, faded_.data(), s.width * 4);
            s.uploadedFade = fade;
        }
        SDL_SetTextureAlphaMod(s.texture, s.kept.empty() ? fade : 255);
        // Copying without blending is several times quicker where nothing shows through.
        SDL_SetTextureBlendMode(s.texture,
                                s.opaque && fade == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const SDL_Rect dst{at.x, at.y, s.width, s.height};
        SDL_RenderCopy(target_, s.texture, nullptr, &dst);
    }

    /// Forgets the pictures of drawables that are gone or were not drawn for a while.
    void endFrame() {
        ++frame_;
        if (frame_ % kSweepEvery != 0) return;
        for (auto it = shown_.begin(); it != shown_.end();) {
            if (it->second.owner.expired() || it->second.lastUsed < frame_ - kIdleFrames) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = shown_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    static constexpr long kIdleFrames = 120;
    static constexpr long kSweepEvery = 60;
    static constexpr size_t kScratchKept = 256 * 1024;  ///< pixels
    static constexpr size_t kFadedKept = 64 * 1024;     ///< pixels
    struct Shown {
        std::weak_ptr<Object> owner;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        Look look{};
        float alpha = 1;  ///< painted into the picture
        bool fadesOnCopy = false;
        bool opaque = false;
        long lastUsed = 0;
        /// A small fading picture at full opacity, faded into the texture at `uploadedFade`.
        std::vector<std::uint32_t> kept;
        Uint8 uploadedFade = 255;
    };

    SDL_Renderer* target_;
    std::unordered_map<const Object*, Shown> shown_;
    Painted scratch_;
    std::vector<std::uint32_t> faded_;
    long frame_ = 0;
};

}  // namespace engine::sdl
