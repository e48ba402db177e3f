#pragma once

#include <string>

#include "engine/scene/Component.h"

/// A short message near the bottom of the screen that goes by itself, as the phone's toast
/// does; the desktop stand-in host shows its toasts with it. It never takes the pointer.
class SimulatedToast : public engine::Behaviour {
public:
    /// The phone's two toast lengths, 0 (short) and 1 (long), in game seconds.
    static constexpr float kShortSeconds = 2.f;
    static constexpr float kLongSeconds = 3.5f;

    /// Shows `text` on `canvas` in front of everything else.
    static SimulatedToast& show(engine::GameObject& canvas, const std::string& text, int length);

    void Update() override;

    float remaining = kShortSeconds;  ///< game seconds until it goes
};
