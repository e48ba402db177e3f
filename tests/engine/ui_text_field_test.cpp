/*
 * Drives a TextField through input events and checks both the text it stores and what its label
 * shows. The fixture builds a canvas with one field, and its helpers feed events and then step a
 * frame, so each check sees the outcome of a finished frame. Focus links the tests: it decides
 * whether text and Enter are taken, and whether the text input switch, shared by all fields, is
 * on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UI.h"
#include "helpers/Harness.h"

// A text field as the player meets it: tapped, typed into with text events as the window
// (or the phone's keyboard) sends them, edited with Backspace, submitted with Enter.

using namespace engine;
using testing_support::Harness;

namespace {

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextField::setTextInputSwitch([this](bool on) { switches.push_back(on); });
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& box = GameObject::Create("Field", &canvas);
        box.AddComponent<RectTransform>().sizeDelta = {400, 60};
        box.AddComponent<Image>();
        box.AddComponent<Button>();
        GameObject& caption = GameObject::Create("Label", &box);
        caption.AddComponent<RectTransform>().stretch();
        field = &box.AddComponent<TextField>();
        field->label = Ref<Text>(&caption.AddComponent<Text>());
        field->placeholder = "Name";
        field->onSubmit = [this] { ++submits; };
        // A frame passes before each test; the first one reads the placeholder without a step of
        // its own.
        h.step();
    }
    // The switch is static and its function captures this fixture. It is cleared here because the
    // members die in reverse order: switches goes before the harness, and a late call would write
    // to a dead vector.
    void TearDown() override { TextField::setTextInputSwitch(nullptr); }

    void tap(Vec2 at) {
        h.press(at);
        h.release(at);
        h.step();
    }
    void type(const std::string& text) {
        // The arguments go by position, so a key has to be given to reach the text; it plays no
        // part in typing.
        h.rt().feed({InputEvent::Kind::Text, {}, KeyCode::Escape, text});
        h.step();
    }
    void key(KeyCode k) {
        h.rt().feed({InputEvent::Kind::KeyDown, {}, k});
        h.rt().feed({InputEvent::Kind::KeyUp, {}, k});
        h.step();
    }
    // What the player sees, which can be the placeholder, dots or text with a caret, unlike
    // field->text().
    std::string shown() const { return field->label->text; }

    static constexpr Vec2 kInside{640, 360};
    static constexpr Vec2 kOutside{40, 40};
    Harness h;
    TextField* field = nullptr;
    std::vector<bool> switches;
    int submits = 0;
};

TEST_F(TextFieldTest, TypingNeedsATapAndTheTapTurnsTextInputOnUntilAPressElsewhere) {
    EXPECT_EQ(shown(), "Name");
    type("lost");
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(TextField::textInputOn());

    tap(kInside);
    EXPECT_TRUE(field->focused());
    EXPECT_TRUE(TextField::textInputOn());
    type("ann");
    type("a");
    EXPECT_EQ(field->text(), "anna");
    EXPECT_EQ(shown().substr(0, 4), "anna");
    // Four letters and a caret of one byte.
    EXPECT_EQ(shown().size(), 5u) << "the caret follows the text";

    tap(kOutside);
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(TextField::textInputOn());
    EXPECT_EQ(shown(), "anna");
    type("x");
    EXPECT_EQ(field->text(), "anna");
    // Exactly one switch on and one off: neither the typing nor the text sent after leaving adds
    // another.
    EXPECT_EQ(switches, (std::vector<bool>{true, false}));
}

TEST_F(TextFieldTest, BackspaceRemovesWholeCharactersOfAnyWidth) {
    tap(kInside);
    type("a\xC3\xA9\xE7\x90\x83\xF0\x9F\x8E\xB1");  // "a", "é", "球", an 8-ball emoji
    ASSERT_EQ(TextField::characters(field->text()), 4u);
    // The characters take 1, 2, 3 and 4 bytes, so the lengths go from 10 to 6, 3, 1 and 0. The
    // fifth Backspace meets an empty field and must leave it empty.
    const std::vector<std::string> after = {"a\xC3\xA9\xE7\x90\x83", "a\xC3\xA9", "a", "", ""};
    for (const std::string& expected : after) {
        key(KeyCode::Backspace);
        EXPECT_EQ(field->text(), expected);
    }
}

TEST_F(TextFieldTest, MaxLengthCountsCharactersNotBytes) {
    field->maxLength = 3;
    tap(kInside);
    type("\xE5\x8F\xB0\xE7\x90\x83");  // "台球"
    // Two characters are in already, so this event is cut after its first one, not refused whole:
    // 3 characters in 9 bytes.
    type("\xE6\xA1\x8C\xE5\xAD\x90");  // "桌子": only the first fits
    EXPECT_EQ(field->text(), "\xE5\x8F\xB0\xE7\x90\x83\xE6\xA1\x8C");
    type("more");
    EXPECT_EQ(TextField::characters(field->text()), 3u);
}

TEST_F(TextFieldTest, APasswordShowsOneDotPerCharacterAndNeverTheText) {
    field->password = true;
    tap(kInside);
    type("s3cr\xC3\xA9t");
    EXPECT_EQ(field->text(), "s3cr\xC3\xA9t");
    // Leaving the field takes the caret away, so the label can be compared exactly.
    tap(kOutside);
    std::string dots;
    // Six dots for six characters, although the password is 7 bytes long.
    for (int i = 0; i < 6; ++i) dots += "\xE2\x80\xA2";
    EXPECT_EQ(shown(), dots);
}

TEST_F(TextFieldTest, EnterSubmitsAndLetsTheKeyboardGo) {
    tap(kInside);
    type("anna");
    key(KeyCode::Return);
    EXPECT_EQ(submits, 1);
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(TextField::textInputOn());
    key(KeyCode::Return);
    EXPECT_EQ(submits, 1) << "an unfocused field ignores Enter";
}

TEST_F(TextFieldTest, FocusMovesBetweenFieldsAndAHiddenFieldLetsTheKeyboardGo) {
    // The second field is a child of the first one's object, so hiding that object below also
    // hides the field that has the focus.
    GameObject& other = GameObject::Create("Other", &field->gameObject());
    auto& second = other.AddComponent<TextField>();
    tap(kInside);
    second.focus();
    EXPECT_FALSE(field->focused());
    // Passing the focus on must not leave text input off, though the first field has just lost it.
    EXPECT_TRUE(TextField::textInputOn());
    type("b");
    EXPECT_EQ(second.text(), "b");
    EXPECT_EQ(field->text(), "");

    field->gameObject().SetActive(false);
    h.step();
    EXPECT_FALSE(TextField::textInputOn());
}

}  // namespace
