/*
 * Walks through the menu as a player does: from the launch screen to the tutorial or the level
 * map, into a match and back, and through the drawer, the settings and quitting. Each test has one
 * Harness, while the choices travel in the static fields of GlobalGameHandler and GameManager,
 * which the tests set beforehand and read afterwards. Saved values are written before openMenu(),
 * because the menu takes up its progress when its scene starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "frontend/InitMenuScript.h"
#include "game/bridge_recording_host.h"
#include "game/frontend_support.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

using namespace engine;
using namespace frontend_support;
using testing_support::Harness;

namespace {

class FrontendMenu : public ::testing::Test {
protected:
    // The Harness is a member and so already exists here; the state is reset and the game
    // registered before a test loads its first scene.
    void SetUp() override {
        resetRunState();
        registerGameIn("default");
    }

    /// Opens the menu as a return from a match does, on the prefs written so far.
    void openMenu() {
        h.loadScene("Menu");
        h.step();
    }

    // Tells whether a map entry is open and checks that its parts agree: an open one shows picture
    // and number, a locked one only the lock. The index counts from 0 but the object names from 1,
    // so index 4 is Level5. The lock must be child 0 and the number child 1. A half-open entry is
    // reported as a failure, and the state of the picture is still returned.
    bool entryOpen(int index) {
        GameObject& entry = find("Level" + std::to_string(index + 1));
        const bool picture = entry.GetComponent<Image>()->enabled();
        const bool lockShown = entry.transform().child(0)->activeSelf();
        const bool numberShown = entry.transform().child(1)->activeSelf();
        EXPECT_EQ(picture, numberShown) << "entry " << index << " is half open";
        EXPECT_NE(picture, lockShown) << "entry " << index << " is half open";
        return picture;
    }

    Harness h;
};

TEST_F(FrontendMenu, TheLaunchScreenHandsOverToTheMenuAfterThreeSeconds) {
    h.loadScene("Loading");
    // The two waits enclose the change: 2.95 seconds is still the launch screen, 3.05 is the menu.
    h.runFor(2.95f);
    EXPECT_EQ(SceneManager::activeScene(), "Loading");
    EXPECT_EQ(textOf(find("LoadingCanvas"), "Title"), "Cushion");
    h.runFor(0.1f);
    EXPECT_EQ(SceneManager::activeScene(), "Menu");
    EXPECT_NE(GameObject::Find("MenuPanel"), nullptr);
    EXPECT_EQ(GameObject::Find("LevelSelectionPanel"), nullptr);
}

TEST_F(FrontendMenu, PlayOnAFreshInstallGoesStraightIntoTheTutorialTable) {
    // The raw pointer is for reading the calls later. The block drops the local shared_ptr, so
    // from there on the host lives by the reference handed to Platform.
    RecordingHost* host = nullptr;
    {
        auto recording = std::make_shared<RecordingHost>();
        host = recording.get();
        Platform::setActivity(recording);
    }
    openMenu();
    click(h, "PlayButton");
    h.step();
    EXPECT_EQ(SceneManager::activeScene(), "GameScene");
    EXPECT_NE(GameObject::Find("TutorialTable"), nullptr);
    EXPECT_TRUE(h.log().contains("hideBanner"));
    // Exactly one call, so neither the menu nor the match may hide the banner a second time.
    EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "hideBanner()"), 1);
}

TEST_F(FrontendMenu, PlayAfterTheFirstGameShowsTheLevelMap) {
    PlayerPrefs::SetInt("firsttime", 1);
    openMenu();
    click(h, "PlayButton");
    EXPECT_EQ(SceneManager::activeScene(), "Menu");
    EXPECT_EQ(GameObject::Find("MenuPanel"), nullptr);
    ASSERT_NE(GameObject::Find("LevelSelectionPanel"), nullptr);

    click(h, "BackButton");
    EXPECT_NE(GameObject::Find("MenuPanel"), nullptr);
    EXPECT_EQ(GameObject::Find("LevelSelectionPanel"), nullptr);
}

TEST_F(FrontendMenu, TheSavedLevelCountOpensThatManyEntries) {
    // The count is held between 1 and the 19 entries of the map: 0 still opens the first level,
    // and 25 opens no more than there are.
    const struct {
        int saved;
        int open;  // entries open from the start of the list
    } cases[] = {{0, 1}, {1, 1}, {3, 3}, {19, 19}, {25, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Levels " + std::to_string(c.saved));
        PlayerPrefs::SetInt("firsttime", 1);
        PlayerPrefs::SetInt("Levels", c.saved);
        openMenu();
        EXPECT_GE(h.log().count(std::to_string(c.saved)), 1) << "the count is logged";
        click(h, "PlayButton");
        ASSERT_EQ(InitMenuScript::instance->levels.size(), 19u);
        // Open entries run from the start without gaps: a count of 3 opens indexes 0, 1 and 2,
        // that is Level1 to Level3.
        for (int i = 0; i < 19; ++i) EXPECT_EQ(entryOpen(i), i < c.open) << "entry " << i;
    }
}

TEST_F(FrontendMenu, ALockedLevelCannotBeChosen) {
    PlayerPrefs::SetInt("firsttime", 1);
    PlayerPrefs::SetInt("Levels", 2);
    openMenu();
    click(h, "PlayButton");
    GameObject& locked = find("Level5");
    const Rect r = locked.GetComponent<RectTransform>()->screenRect();
    // The middle of the entry on screen: left edge plus half the width, so 120 for an x of 100 and
    // a width of 40. Press and release each get a frame, and both hit the same point.
    h.press({r.x + r.w / 2, r.y + r.h / 2});
    h.step();
    h.release({r.x + r.w / 2, r.y + r.h / 2});
    h.step();
    EXPECT_NE(GameObject::Find("LevelSelectionPanel"), nullptr) << "the map stays";
    // Still the 0 of a run in which no level has been chosen.
    EXPECT_EQ(GlobalGameHandler::levelNumer, 0);
}

TEST_F(FrontendMenu, ChoosingLevelFourSetsTheMatchAndFadesIntoItThreeSecondsLater) {
    PlayerPrefs::SetInt("firsttime", 1);
    PlayerPrefs::SetInt("Levels", 5);
    // Both start out false, so finding them true below proves that choosing the level set them.
    GameManager::Instance().offlineMode = false;
    GameManager::Instance().roomOwner = false;
    openMenu();
    click(h, "PlayButton");
    click(h, "Level4");
    const float chosen = h.time();

    EXPECT_EQ(GlobalGameHandler::levelNumer, 4);
    EXPECT_EQ(GlobalGameHandler::TableNumber, 4);
    // The table is indexed by the level number itself, not by the entry's index: Level4 takes
    // element 4, since element 0 belongs to the first-run game.
    EXPECT_EQ(GlobalGameHandler::RemaningLifes, InitMenuScript::levelLives[4]);
    EXPECT_TRUE(GameManager::Instance().offlineMode);
    EXPECT_TRUE(GameManager::Instance().roomOwner);
    EXPECT_EQ(GameObject::Find("LevelSelectionPanel"), nullptr);
    EXPECT_NE(GameObject::Find("LoadingPanel"), nullptr) << "the loading panel shows meanwhile";

    auto* fade = find("Fade").GetComponent<Animator>();
    // The result of the wait is not checked here because the time is: running out after 5 seconds
    // would miss the 3 expected below.
    h.runUntil([&] { return fade->currentState() == "FadeIn"; }, 5.f);
    EXPECT_NEAR(h.time() - chosen, 3.f, 0.05f);
    // The fade starts while the menu is still the active scene; the match has to follow within two
    // more seconds.
    EXPECT_EQ(SceneManager::activeScene(), "Menu");
    ASSERT_TRUE(h.runUntil([] { return SceneManager::activeScene() == "GameScene"; }, 2.f));
    EXPECT_EQ(GlobalGameHandler::levelNumer, 4) << "the match gets the chosen level";
}

TEST_F(FrontendMenu, LivesDecreaseAsLevelsGetHarder) {
    const auto& lives = InitMenuScript::levelLives;
    ASSERT_EQ(lives.size(), 20u) << "the first-run game and levels 1 to 19";
    EXPECT_GT(lives[0], 0);
    // Starts by comparing level 2 with level 1, as element 0 is the first-run game and stands
    // outside the sequence. Neighbours may be equal, so the last check asks for at least one real
    // drop between level 1 and level 19.
    for (size_t level = 2; level < lives.size(); ++level)
        EXPECT_LE(lives[level], lives[level - 1]) << "level " << level;
    EXPECT_LT(lives.back(), lives[1]);
}

TEST_F(FrontendMenu, ReturningForTheNextLevelOpensTheMapAndResetsCueAndTable) {
    PlayerPrefs::SetInt("firsttime", 1);
    // What a finished match leaves behind. No cue is saved in this test, so the 5 must give way to
    // the free cue 0, and the table goes from 9 to 2.
    GlobalGameHandler::nextlevel = true;
    GlobalGameHandler::CueNumber = 5;
    GlobalGameHandler::TableNumber = 9;
    openMenu();
    EXPECT_NE(GameObject::Find("LevelSelectionPanel"), nullptr);
    EXPECT_EQ(GameObject::Find("MenuPanel"), nullptr);
    EXPECT_EQ(GlobalGameHandler::CueNumber, 0);
    EXPECT_EQ(GlobalGameHandler::TableNumber, 2);
    EXPECT_TRUE(GlobalGameHandler::nextlevel) << "the match clears it, not the menu";
}

TEST_F(FrontendMenu, TheMoreGamesControlOpensAndClosesItsDrawer) {
    openMenu();
    auto* drawer = find("MoreGamesDrawer").GetComponent<Animator>();
    click(h, "MoreGamesButton");
    // The state changes with the tap itself, but what the drawer holds is looked for only after
    // 0.3 seconds, when the animation has had time to show or hide it.
    EXPECT_EQ(drawer->currentState(), "moreGame Anim");
    h.runFor(0.3f);
    ASSERT_NE(GameObject::Find("RateButton"), nullptr);
    click(h, "MoreGamesButton");
    EXPECT_EQ(drawer->currentState(), "more game off");
    h.runFor(0.3f);
    EXPECT_EQ(GameObject::Find("RateButton"), nullptr);
}

TEST_F(FrontendMenu, SettingsChangeTheVolumeForTheRestOfTheRun) {
    openMenu();
    click(h, "SettingsButton");
    EXPECT_EQ(GameObject::Find("QualityLowChoice"), nullptr)
        << "no choice is offered that changes nothing on screen";
    click(h, "VolumeLowChoice");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
    click(h, "CloseButton");
    EXPECT_EQ(GameObject::Find("SettingsPanel"), nullptr);

    // Loading the menu again runs its start once more, which must not put the volume back to a
    // default.
    h.loadScene("Menu");
    h.step();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
}

TEST_F(FrontendMenu, TheMenuAsksForABannerAndQuitEndsTheGame) {
    openMenu();
    EXPECT_TRUE(h.log().contains("showBanner"));
    click(h, "QuitButton");
    // Quitting only raises a request on the runtime, so the test can read it and end normally.
    EXPECT_TRUE(h.rt().quitRequested());
}

TEST_F(FrontendMenu, TheLivesTableOutlivesTheMenuSceneButTheMenuDoesNot) {
    openMenu();
    ASSERT_TRUE(InitMenuScript::instance);
    // A level restarted after a lost match: the lives come from the table again.
    GlobalGameHandler::levelNumer = GlobalGameHandler::TableNumber = 4;
    // The match is loaded directly, without the menu that normally fills in the lives. Starting
    // from 0 shows that the match itself takes them from the table, here element 4, with no menu
    // object left to ask.
    GlobalGameHandler::RemaningLifes = 0;
    h.loadScene("GameScene");
    h.step();
    EXPECT_FALSE(InitMenuScript::instance) << "the menu goes with its scene";
    EXPECT_EQ(GlobalGameHandler::RemaningLifes, InitMenuScript::levelLives[4]);
}

}  // namespace
