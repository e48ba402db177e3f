#include "game/frontend_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/audio/Audio.h"
#include "frontend/InitMenuScript.h"
#include "frontend/QuitGame.h"
#include "localization/Languages.h"
#include "localization/Localization.h"
#include "match/GlobalGameHandler.h"
#include "scenes/GameSetup.h"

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

}  // namespace frontend_support
