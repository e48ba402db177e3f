#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class KeyCode { Escape, F11, Return, Space, Backspace };

/// One pointer, key or typed-text event from the window, a replayed input file or a test.
/// Screen positions are pixels with the origin at the bottom-left corner, y up; `text` is
/// what a Text event typed, UTF-8 (from a keyboard or the phone's on-screen one).
struct InputEvent {
    enum class Kind { Press, Move, Release, KeyDown, KeyUp, Text } kind;
    Vec2 screen;
    KeyCode key = KeyCode::Escape;
    std::string text = {};
};

/// Pointer (mouse and touch alike) and key state for the current frame. Events fed
/// during a frame take effect at the start of the next one.
class Input {
public:
    static bool GetMouseButtonDown(int button = 0);  ///< pressed this frame
    static bool GetMouseButtonUp(int button = 0);    ///< released this frame
    static bool GetMouseButton(int button = 0);      ///< held
    static Vec3 mousePosition();                     ///< screen pixels, z = 0
    /// Where this frame's pointer movement began, screen pixels, z = 0: the last frame's
    /// position, or the press point on the frame of a press (a touch lands without a jump).
    static Vec3 previousMousePosition();
    /// "Mouse X" / "Mouse Y": this frame's pointer movement in reference pixels (a
    /// 720-pixel-high screen) times `axisScale()`. Any other axis name reads 0.
    static float GetAxis(std::string_view axis);
    static float axisScale();
    static void setAxisScale(float scale);
    static bool GetKeyUp(KeyCode key);    ///< released this frame
    static bool GetKeyDown(KeyCode key);  ///< pressed this frame
    /// The back key (Escape on the desktop, Back on Android) was released this frame.
    static bool backReleased() { return GetKeyUp(KeyCode::Escape); }
    /// The text typed this frame, UTF-8; empty when nothing was.
    static const std::string& inputString();

    static void feed(const InputEvent& event);  ///< queue an event for the next frame
};

}  // namespace engine
