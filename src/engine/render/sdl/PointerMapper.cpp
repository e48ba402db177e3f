/*
 * Translates one SDL event at a time into at most one input event. Mouse positions are scaled from
 * window points to drawing pixels and touch positions from fractions, both flipped to a
 * bottom-left origin using the sizes last given to `setSizes`. The finger being followed is
 * remembered between calls, so events have to arrive in order.
 */
#include "engine/render/sdl/PointerMapper.h"

#include <algorithm>

namespace engine::sdl {

namespace {

std::optional<KeyCode> keyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_ESCAPE:
        // The Back key of Android devices acts as Escape.
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;
        case SDL_SCANCODE_F11:
            return KeyCode::F11;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        default:
            return std::nullopt;
    }
}

}  // namespace

void PointerMapper::setSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    // At least 1, so `fromWindow` never divides by zero.
    windowWidth_ = float(std::max(windowWidth, 1));
    windowHeight_ = float(std::max(windowHeight, 1));
    pixelWidth_ = float(std::max(pixelWidth, 1));
    pixelHeight_ = float(std::max(pixelHeight, 1));
}

Vec2 PointerMapper::fromWindow(float x, float y) const {
    // In a 400 by 300 window drawn at 800 by 600, the point (100, 50) becomes (200, 500).
    return {x * pixelWidth_ / windowWidth_, pixelHeight_ - y * pixelHeight_ / windowHeight_};
}

Vec2 PointerMapper::fromTouch(float x, float y) const {
    // SDL gives touch positions as fractions of the window, so the window's size in points is not
    // needed.
    return {x * pixelWidth_, (1.f - y) * pixelHeight_};
}

std::optional<InputEvent> PointerMapper::map(const SDL_Event& e) {
    using Kind = InputEvent::Kind;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            return InputEvent{e.type == SDL_MOUSEBUTTONDOWN ? Kind::Press : Kind::Release,
                              fromWindow(float(e.button.x), float(e.button.y))};
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            return InputEvent{Kind::Move, fromWindow(float(e.motion.x), float(e.motion.y))};
        case SDL_FINGERDOWN:
            // Further fingers are ignored until the first one lifts.
            if (fingerDown_) break;
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            return InputEvent{Kind::Press, fromTouch(e.tfinger.x, e.tfinger.y)};
        case SDL_FINGERMOTION:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            return InputEvent{Kind::Move, fromTouch(e.tfinger.x, e.tfinger.y)};
        case SDL_FINGERUP:
            // Only the finger that pressed can release.
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            fingerDown_ = false;
            return InputEvent{Kind::Release, fromTouch(e.tfinger.x, e.tfinger.y)};
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held backspace goes on deleting; other keys count once.
            if (e.key.repeat && e.key.keysym.scancode != SDL_SCANCODE_BACKSPACE) break;
            if (auto key = keyOf(e.key.keysym.scancode))
                return InputEvent{e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, {}, *key};
            break;
        case SDL_TEXTINPUT:
            // The key given here is only a filler to reach the text field.
            return InputEvent{Kind::Text, {}, KeyCode::Escape, e.text.text};
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace engine::sdl
