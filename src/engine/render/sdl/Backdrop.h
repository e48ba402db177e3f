#pragma once

#include <SDL.h>

#include <cstddef>

namespace engine::sdl {

/// The pixels of one screen area as they were with everything under one interface graphic
/// drawn and nothing from that graphic up, so that a glow beating there over a still table
/// costs its own layers only: the scene, the panels under it and the clear are copied back in
/// one plain copy instead of being drawn again. It holds while the frames drawn are all drawn
/// in that same area from that same graphic up; the caller forgets it otherwise. The target is
/// not owned and must outlive this.
class Backdrop {
public:
    explicit Backdrop(SDL_Renderer* target) : target_(target) {}
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    /// Whether it holds `area` under the graphic at `layer` of the frame's interface.
    bool holds(const SDL_Rect& area, std::size_t layer) const;
    /// Copies it back where it was taken.
    void restore();
    /// Takes `area` of what the target has drawn so far as the backdrop of `layer`; an area
    /// larger than `kLargest` pixels is not kept.
    void take(const SDL_Rect& area, std::size_t layer);
    void forget() { held_ = false; }

    static constexpr std::size_t kLargest = 256 * 256;

private:
    SDL_Renderer* target_;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    SDL_Rect area_{};
    std::size_t layer_ = 0;
    bool held_ = false;
};

}  // namespace engine::sdl
