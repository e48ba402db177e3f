/*
 * Gives the front-end tests their common steps: wiping static state, registering the game, finding
 * objects by name, clicking them and reading what they show. The statics cleared here outlive a
 * single runtime, so SavedStoreTest::launch() resets them before it registers the game and loads
 * the menu. Every click by name and every text or colour query goes through find(), so a missing
 * object fails the test and throws there.
 */
#include "game/frontend_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>

#include "engine/audio/Audio.h"
#include "engine/prefs/PrefsStore.h"
#include "frontend/InitMenuScript.h"
#include "frontend/QuitGame.h"
#include "localization/Languages.h"
#include "localization/Localization.h"
#include "match/GlobalGameHandler.h"
#include "scenes/GameSetup.h"
#include "scenes/menuWidgets.h"

using namespace engine;

namespace frontend_support {

void resetRunState() {
    Languages::isInitLanguages = false;
    Localization::localizationLoaded = false;
    Localization::currentLanguage = "Example";
    Localization::dictionary.clear();
    InitMenuScript::forgetMenu();
    QuitGame::sceneBack = nullptr;
    AudioListener::setVolume(1.f);
    GlobalGameHandler::nextlevel = false;
    GlobalGameHandler::CueNumber = 0;
    GlobalGameHandler::TableNumber = 0;
    GlobalGameHandler::levelNumer = 0;
    GlobalGameHandler::RemaningLifes = 0;
}

void registerGameIn(const std::string& language) {
    LaunchOptions options;
    options.language = language;
    registerGame(options);
}

GameObject& find(const std::string& name) {
    GameObject* g = GameObject::Find(name);
    EXPECT_NE(g, nullptr) << "no active object named " << name;
    // EXPECT_NE only records the failure and lets the function go on. The throw ends the test
    // here, because a reference cannot stand for a missing object.
    if (!g) throw std::runtime_error("missing object " + name);
    return *g;
}

GameObject& find(GameObject& parent, const std::string& name) {
    GameObject* g = parent.transform().find(name);
    EXPECT_NE(g, nullptr) << "no object named " << name << " under " << parent.name;
    if (!g) throw std::runtime_error("missing object " + name);
    return *g;
}

void click(testing_support::Harness& h, GameObject& control) {
    Button* button = control.GetComponentInChildren<Button>();
    ASSERT_NE(button, nullptr) << control.name << " has no button";
    const Rect r = button->gameObject().GetComponent<RectTransform>()->screenRect();
    // A rect at x 100, y 50 that is 200 wide and 40 high gives the point (200, 70).
    const Vec2 middle{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    h.press(middle);
    h.step();
    h.release(middle);
    h.step();
}

void click(testing_support::Harness& h, const std::string& name) { click(h, find(name)); }

std::string textOf(GameObject& parent, const std::string& name) {
    auto* text = find(parent, name).GetComponent<Text>();
    EXPECT_NE(text, nullptr) << name << " is not a label";
    return text ? text->text : "";
}

bool shownChosen(const std::string& name) {
    Button* face = menuWidgets::clickable(find(name));
    const auto* image = face ? face->gameObject().GetComponent<Image>() : nullptr;
    const Color orange = menuWidgets::colors::orange;
    // Compares red, green and blue exactly and leaves alpha out, so a faded orange still counts. A
    // control without a button or an image gives false, not a failure.
    return image && image->color.r == orange.r && image->color.g == orange.g &&
           image->color.b == orange.b;
}

void SavedStoreTest::SetUp() {
    std::string dir = testing::TempDir() + "saved-store-XXXXXX";
    // mkdtemp writes the unique name over the six X's in place, so it needs the string's own
    // buffer, and `dir` is read only afterwards.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    folder = dir;
    config.prefsPath = (folder / "progress.prefs").string();
}

void SavedStoreTest::TearDown() { std::filesystem::remove_all(folder); }

std::unique_ptr<testing_support::Harness> SavedStoreTest::launch(int width, int height) {
    config.screenWidth = width;
    config.screenHeight = height;
    auto h = std::make_unique<testing_support::Harness>(config);
    resetRunState();
    registerGameIn("default");
    // Both keys are written on every launch, over what the store file holds: if an earlier launch
    // saved 3 under "Levels", the menu loads with 1 again. Other keys keep their saved values.
    PlayerPrefs::SetInt("firsttime", 1);
    PlayerPrefs::SetInt("Levels", 1);
    h->loadScene("Menu");
    h->step();
    return h;
}

}  // namespace frontend_support
