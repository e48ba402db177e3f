#pragma once

#include <SDL.h>

#include <optional>

#include "engine/input/Input.h"

namespace engine::sdl {

/// Turns SDL's mouse, touch, key and typed-text events into the game's input events: screen pixels
/// of the drawing (which may be finer than the window's points), origin at the bottom left. One
/// finger at a time drives the pointer; the mouse events SDL makes up from touches are left out so
/// a tap counts once.
class PointerMapper {
public:
    /// The window's size in points and its drawing's size in pixels.
    void setSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    std::optional<InputEvent> map(const SDL_Event& event);

private:
    Vec2 fromWindow(float x, float y) const;
    Vec2 fromTouch(float x, float y) const;

    float windowWidth_ = 1, windowHeight_ = 1;
    float pixelWidth_ = 1, pixelHeight_ = 1;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace engine::sdl
