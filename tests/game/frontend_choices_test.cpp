/*
 * Drives the menu through simulated taps and checks what the saved store holds afterwards. Each
 * test gets its own temporary folder with one prefs file, and launch() builds a Harness on that
 * file, so two launches in one test stand for two runs sharing the same progress. PlayerPrefs is
 * called without naming a store, so the tests end one Harness before starting the next, by an
 * inner block or by h.reset().
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "frontend/InitMenuScript.h"
#include "game/bridge_recording_host.h"
#include "game/frontend_support.h"
#include "localization/Localization.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

using namespace engine;
using namespace frontend_support;
using testing_support::Harness;

namespace {

/// The player's choices last: the chosen cue from one run to the next, and the progress
/// until the player erases it, which the game asks about first.
class FrontendChoices : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place and creates the folder, so it needs a writable
        // string. The path is copied to folder only afterwards, once it names the real directory.
        std::string dir = testing::TempDir() + "choices-XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        folder = dir;
        config.prefsPath = (folder / "progress.prefs").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    /// A new launch of the game on the same store, straight into its menu.
    std::unique_ptr<Harness> launch() {
        // The step after the load runs the menu's first frame, so a caller may tap buttons and
        // read InitMenuScript::instance at once.
        auto h = std::make_unique<Harness>(config);
        resetRunState();
        registerGameIn("default");
        h->loadScene("Menu");
        h->step();
        return h;
    }

    std::filesystem::path folder;
    Runtime::Config config;
};

TEST_F(FrontendChoices, TheChosenCueIsKeptForTheNextRunAndDressesTheCue) {
    {
        auto h = launch();
        // Without firsttime, Play would go to the tutorial table instead of the level map. The
        // menu is loaded again below because launch() had already started it before these values
        // were written.
        PlayerPrefs::SetInt("firsttime", 1);
        PlayerPrefs::SetInt("Levels", 1);
        PlayerPrefs::SetInt("opencue5", 1);
        h->loadScene("Menu");
        h->step();
        click(*h, "CueShopButton");
        click(*h, find(find("Cue5"), "Select"));
        ASSERT_EQ(GlobalGameHandler::CueNumber, 5);
    }
    auto h = launch();
    EXPECT_EQ(GlobalGameHandler::CueNumber, 5) << "the choice outlived the run";
    EXPECT_EQ(InitMenuScript::instance->selectText[5]->text, Localization::Get("Selected"));

    click(*h, "PlayButton");
    click(*h, "Level1");
    // The match comes only after a loading delay of about three seconds and a fade, hence the wait
    // of up to five.
    ASSERT_TRUE(h->runUntil([] { return SceneManager::activeScene() == "GameScene"; }, 5.f));
    h->step();
    CueController* cue = GameManager::Instance().cueController.get();
    ASSERT_NE(cue, nullptr);
    ASSERT_GT(cue->cueTextures.size(), 5u);
    auto* picture = cue->cue->GetComponentInChildren<SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sprite, cue->cueTextures[5]) << "the match dresses the chosen cue";
}

TEST_F(FrontendChoices, ASavedCueThePlayerDoesNotOwnFallsBackToTheFreeOne) {
    // Cue 0 needs no ownership mark and 4 is kept only with one. 99 and -3 fall back to 0 even
    // though opencue99 and opencue-3 are written, so a mark alone does not make a number usable.
    const struct {
        int saved;
        bool owned;
        int used;
    } cases[] = {{0, false, 0}, {4, true, 4}, {4, false, 0}, {99, true, 0}, {-3, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("saved cue " + std::to_string(c.saved));
        {
            Runtime seed(config);
            // The cases share one file: without this, the opencue4 written by the second case
            // would make cue 4 owned in the third.
            PlayerPrefs::DeleteAll();
            PlayerPrefs::SetInt("selectedcue", c.saved);
            if (c.owned) PlayerPrefs::SetInt("opencue" + std::to_string(c.saved), 1);
        }
        auto h = launch();
        EXPECT_EQ(GlobalGameHandler::CueNumber, c.used);
        EXPECT_EQ(InitMenuScript::instance->selectText[c.used]->text,
                  Localization::Get("Selected"));
        // The log speaks up only when the choice is replaced: 4 used as 4 is silent, 99 used as 0
        // is reported.
        EXPECT_EQ(h->log().contains("is not an owned cue"), c.used != c.saved);
    }
}

TEST_F(FrontendChoices, ResetProgressAsksFirstThenStartsAfresh) {
    auto h = launch();
    PlayerPrefs::SetInt("firsttime", 1);
    PlayerPrefs::SetInt("Levels", 6);
    PlayerPrefs::SetInt("Coins", 750);
    PlayerPrefs::SetInt("opencue3", 1);
    PlayerPrefs::SetInt("selectedcue", 3);
    h->loadScene("Menu");
    h->step();
    ASSERT_EQ(InitMenuScript::instance->CoinsText->text, "750");

    click(*h, "SettingsButton");
    click(*h, "ResetProgressButton");
    ASSERT_NE(GameObject::Find("ResetPanel"), nullptr) << "a confirmation comes first";
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 750) << "nothing is erased before the answer";
    click(*h, "CancelButton");
    EXPECT_EQ(GameObject::Find("ResetPanel"), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("Levels"), 6);

    // Cancelling closed only the confirmation, so the reset button in the settings can be tapped
    // again directly.
    click(*h, "ResetProgressButton");
    click(*h, "ResetConfirmButton");
    h->step();
    // HasKey is asked rather than GetInt, which also gives 0 for a key that is gone and could not
    // tell erased from stored as zero.
    for (const char* key : {"firsttime", "Levels", "Coins", "opencue3", "selectedcue"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(SceneManager::activeScene(), "Menu");
    EXPECT_NE(GameObject::Find("MenuPanel"), nullptr) << "the menu starts again";
    EXPECT_EQ(GameObject::Find("SettingsPanel"), nullptr);
    EXPECT_EQ(InitMenuScript::instance->CoinsText->text, "0");
    EXPECT_EQ(GlobalGameHandler::CueNumber, 0);

    // The first run must end before the second opens the same file; assigning a new launch to a
    // second variable would leave both alive.
    h.reset();
    auto next = launch();
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0) << "erased on disk too";
}

TEST_F(FrontendChoices, ALockedLevelSaysHowToOpenIt) {
    auto host = std::make_shared<RecordingHost>();
    auto h = launch();
    Platform::setActivity(host);
    // No reload is needed here: Play looks at firsttime when tapped, and Level5 is locked with the
    // fresh store's count as well as with 2.
    PlayerPrefs::SetInt("firsttime", 1);
    PlayerPrefs::SetInt("Levels", 2);
    click(*h, "PlayButton");
    click(*h, "Level5");
    EXPECT_EQ(host->toasts,
              std::vector<std::string>{"Clear the previous level to open this one/0"});
    EXPECT_NE(GameObject::Find("LevelSelectionPanel"), nullptr) << "the map stays";
    EXPECT_EQ(GlobalGameHandler::levelNumer, 0);
}

}  // namespace
