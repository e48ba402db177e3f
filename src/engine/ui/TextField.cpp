/*
 * Edits a line of UTF-8 text from the frame's input and rebuilds the label from it. One focused
 * field and one on/off state of text input are shared by all fields, so focusing one first blurs
 * the other. Typed text goes through `setText`, which applies the length limit, and `show` adds
 * dots, placeholder or caret to the label only, never to the stored text.
 */
#include "engine/ui/TextField.h"

#include <cmath>
#include <utility>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

std::function<void(bool)>& textInputSwitch() {
    static std::function<void(bool)> turn;
    return turn;
}
bool& inputOn() {
    static bool on = false;
    return on;
}
Ref<TextField>& focusedField() {
    static Ref<TextField> field;
    return field;
}
// Calls the host only when the state really changes.
void turnTextInput(bool on) {
    if (inputOn() == on) return;
    inputOn() = on;
    if (textInputSwitch()) textInputSwitch()(on);
}

// UTF-8 continuation bytes have the top bits 10; any other byte starts a character.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr const char* kDot = "\xE2\x80\xA2";  // U+2022 BULLET
constexpr float kCaretBlink = 0.5f;

}  // namespace

void TextField::setTextInputSwitch(std::function<void(bool)> turn) {
    textInputSwitch() = std::move(turn);
}
bool TextField::textInputOn() { return inputOn(); }

std::size_t TextField::characters(const std::string& text) {
    std::size_t n = 0;
    for (char c : text)
        if (!continuation(c)) ++n;
    return n;
}

void TextField::setText(const std::string& text) {
    text_.clear();
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a byte that starts a character is counted, so the cut never splits one: with a
        // limit of 2, the third starting byte ends the loop after the second character's bytes are
        // all copied.
        if (!continuation(text[i]) && count++ == maxLength) break;
        text_ += text[i];
    }
    show();
}

void TextField::Start() {
    show();
    if (auto* button = gameObject().GetComponent<Button>()) {
        // The button keeps this listener, so it holds a `Ref` and checks it instead of capturing
        // `this`.
        Ref<TextField> self(this);
        button->addListener([self] {
            if (self) self->focus();
        });
    }
}

void TextField::focus() {
    if (focused_) return;
    // The other field must blur first; its `blur` turns text input off and would otherwise undo
    // the switch-on below.
    if (TextField* other = focusedField().get(); other && other != this) other->blur();
    focusedField() = Ref<TextField>(this);
    focusedThisFrame_ = true;
    focused_ = true;
    turnTextInput(true);
    show();
}

void TextField::blur() {
    if (!focused_) return;
    focused_ = false;
    turnTextInput(false);
    show();
}

void TextField::OnDisable() { blur(); }

void TextField::Update() {
    // The press that focused a field must not blur it in the same frame.
    const bool justFocused = std::exchange(focusedThisFrame_, false);
    if (focused_ && !justFocused && Input::GetMouseButtonDown()) {
        const Vec3 p = Input::mousePosition();
        auto* rect = gameObject().GetComponent<RectTransform>();
        if (!rect || !rect->screenRect().contains({p.x, p.y})) blur();
    }
    if (!focused_) return;
    if (!Input::inputString().empty()) setText(text_ + Input::inputString());
    // Steps back over continuation bytes to the start of the last character, then erases from
    // there.
    if (Input::GetKeyDown(KeyCode::Backspace) && !text_.empty()) {
        std::size_t end = text_.size() - 1;
        while (end > 0 && continuation(text_[end])) --end;
        text_.erase(end);
    }
    if (Input::GetKeyDown(KeyCode::Return)) {
        // Blurring comes first, so the handler finds text input off and may focus a field again
        // without this undoing it.
        blur();
        if (onSubmit) onSubmit();
        return;
    }
    show();
}

void TextField::show() {
    if (!label) return;
    if (!focused_ && text_.empty()) {
        label->text = placeholder;
        return;
    }
    std::string shown;
    if (password)
        for (std::size_t i = characters(text_); i > 0; --i) shown += kDot;
    else
        shown = text_;
    // The caret has a period of 1 s: at time 3.2 the remainder 0.2 shows it, at 3.7 the remainder
    // 0.7 shows a space.
    const bool caretLit = std::fmod(Time::time(), 2 * kCaretBlink) < kCaretBlink;
    if (focused_) shown += caretLit ? "|" : " ";
    label->text = shown;
}

}  // namespace engine
