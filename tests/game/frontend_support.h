#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/LaunchOptions.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "helpers/Harness.h"

/// Helpers for the front-end tests: a clean slate of the run-long state, the game's scenes
/// in a chosen language, and clicks on named controls through the pointer.
namespace frontend_support {

/// Clears what the front end keeps for the whole process (language choice, level flags,
/// the last menu controller), so each test starts as a fresh launch.
void resetRunState();

/// Registers the game as the binary does, with `--lang` set to `language`.
void registerGameIn(const std::string& language = "default");

/// The active object named `name` (fails the test when there is none).
engine::GameObject& find(const std::string& name);
/// The active object named `name` under `parent`.
engine::GameObject& find(engine::GameObject& parent, const std::string& name);

/// Presses and releases the pointer over the middle of the control's button, a frame each.
void click(testing_support::Harness& h, engine::GameObject& control);
void click(testing_support::Harness& h, const std::string& name);

/// The text of the active label named `name` under `parent`.
std::string textOf(engine::GameObject& parent, const std::string& name);

/// Whether a choice of the settings (a button of a choice row) shows as the one in force.
bool shownChosen(const std::string& name);

/// A store file in a folder of its own, and launches of the game on it, as a player quits
/// and comes back: each launch is a new runtime on the same file.
class SavedStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A launch past the first-run game with level 1 open, in its menu, on a `width` x
    /// `height` screen.
    std::unique_ptr<testing_support::Harness> launch(int width = 1280, int height = 720);

    std::filesystem::path folder;
    engine::Runtime::Config config;
};

}  // namespace frontend_support
