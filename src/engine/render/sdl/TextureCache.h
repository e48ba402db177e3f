#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/sdl/Resample.h"

namespace engine::sdl {

/// How a picture is laid out in its upload.
enum class Layout {
    Plain,   ///< as it is
    Padded,  ///< with a one-texel transparent border, for smooth edges when stretched
};

/// One upload of a picture. `texture` holds `width` x `height` texels of the picture (plus
/// the border of a padded layout, `pad` texels each side).
struct Upload {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int pad = 0;
    bool opaque = false;  ///< no texel lets anything through
};

/// The renderer's copies of engine pictures, keyed by the picture and re-uploaded when its
/// `version` changes. Each picture gets a chain of halved copies, made as draws need them,
/// and a stretched draw picks the one that best fits its size on screen (SDL samples
/// triangles without filtering, so a picture much larger than its footprint would sparkle).
/// The picture itself is read where it is, never copied. Pictures painted on the CPU at
/// their size on screen get a resampled copy of the part that shows instead, kept only
/// until another is asked for (the painted picture is kept by its painter).
class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The upload of `picture` for a draw `screenWidth` pixels across the whole picture;
    /// nullptr for an empty or malformed picture (logged once).
    const Upload* get(const std::shared_ptr<Texture>& picture, Layout layout, float screenWidth);
    /// `window` of `picture` resampled to `width` x `height` texels in memory, for painting
    /// on the CPU, valid until the next call. nullptr when the picture cannot be drawn.
    const Picture* sized(const std::shared_ptr<Texture>& picture, int width, int height,
                         Window window);
    /// The resolution `get` would choose, as texels for drawing on the CPU; width 0 when the
    /// picture cannot be drawn.
    Pixels pixels(const std::shared_ptr<Texture>& picture, float screenWidth);
    /// Drops the uploads of pictures that are gone or were not drawn for a while.
    void endFrame();

private:
    struct Sized {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        Window window;
        Picture picture;
    };
    struct Entry {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        bool drawable = false;
        bool opaque = false;
        std::vector<Picture> halves;                 ///< the picture halved once, twice, ...
        std::array<std::vector<Upload>, 2> uploads;  ///< per layout, per level (0: the picture)
        long lastUsed = 0;
    };
    /// The picture's entry, current and used this frame, for a draw of the whole picture
    /// `screenWidth` pixels across (and `screenHeight` down, 0 when not known), which paints
    /// it if need be; nullptr when it cannot be drawn.
    Entry* entryFor(const std::shared_ptr<Texture>& picture, float screenWidth,
                    float screenHeight = 0.f);
    /// Level 0 is `picture` itself, level n its n-th halved copy.
    static Pixels level(const Entry& entry, const Texture& picture, size_t n);
    /// Makes the levels down to the one that fits `screenWidth` and returns its index.
    size_t levelFor(Entry& entry, const Texture& picture, float screenWidth);
    void reset(Entry& entry, const Texture& picture);
    Upload upload(const Pixels& picture, Layout layout, bool opaque) const;
    void release(Entry& entry);

    SDL_Renderer* renderer_;
    std::unordered_map<const Texture*, Entry> entries_;
    Sized sized_;  ///< the last resampled copy: a picture repainted each frame asks again
    long frame_ = 0;
};

}  // namespace engine::sdl
