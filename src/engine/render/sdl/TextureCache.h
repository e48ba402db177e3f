#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace engine::sdl {

/// How a picture is laid out in its upload.
enum class Layout {
    Plain,     ///< as it is
    Padded,    ///< with a one-texel transparent border, for smooth edges when stretched
    WrappedX,  ///< twice side by side, so texture coordinates up to 2 wrap round (balls)
};

/// One upload of a picture at one resolution. `texture` holds `width` x `height` texels of
/// the picture (plus the border of a padded layout, `pad` texels each side).
struct Upload {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int pad = 0;
};

/// The renderer's copies of engine pictures, keyed by the picture and re-uploaded when its
/// `version` changes. Each picture gets a chain of halved copies (averaged by alpha, so
/// transparent texels bleed no colour), and a draw picks the one that best fits its size on
/// screen: SDL samples triangles without filtering, so a picture much larger than its
/// footprint would sparkle.
class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The upload of `picture` for a draw `screenWidth` pixels across the whole picture;
    /// nullptr for an empty or malformed picture (logged once).
    const Upload* get(const std::shared_ptr<Texture>& picture, Layout layout, float screenWidth);
    /// Drops the uploads of pictures that are gone or were not drawn for a while.
    void endFrame();

private:
    struct Level {
        int width, height;
        std::vector<std::uint32_t> pixels;
    };
    struct Entry {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        std::vector<Level> levels;                   ///< [0] the picture itself, then halved copies
        std::array<std::vector<Upload>, 3> uploads;  ///< per layout, per level
        long lastUsed = 0;
    };
    void reset(Entry& entry, const Texture& picture);
    Upload upload(const Level& level, Layout layout) const;
    void release(Entry& entry);

    SDL_Renderer* renderer_;
    std::unordered_map<const Texture*, Entry> entries_;
    long frame_ = 0;
};

}  // namespace engine::sdl
