#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UI.h"

namespace engine {

/// A one-line box the player types into. A click of the Button on its object (added before
/// it) focuses it and turns text input on, which raises the phone's on-screen
/// keyboard; a press anywhere else, Enter, or the field going away turns it off again. While
/// focused it takes the frame's typed UTF-8 text up to `maxLength` characters, Backspace
/// removes one whole character, and Enter blurs it and calls `onSubmit`. `label` shows the text
/// (dots in `password` mode, `placeholder` while empty and unfocused) and the caret after it.
class TextField : public Behaviour {
public:
    Ref<Text> label;
    std::string placeholder;
    std::size_t maxLength = 32;  ///< in characters, not bytes
    bool password = false;
    std::function<void()> onSubmit;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);  ///< cut to `maxLength`
    bool focused() const { return focused_; }
    void focus();
    void blur();

    /// How the host turns text input on and off (SDL_StartTextInput / SDL_StopTextInput);
    /// without one (headless) only `textInputOn` follows.
    static void setTextInputSwitch(std::function<void(bool on)> turn);
    static bool textInputOn();
    /// Characters, not bytes, of UTF-8 `text` (a broken sequence counts per byte).
    static std::size_t characters(const std::string& text);

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    std::string text_;
    bool focused_ = false;
    bool focusedThisFrame_ = false;

    void show();
};

}  // namespace engine
