/*
 * Exercises small front-end components one by one, on objects built by hand in a bare Harness,
 * with no game scene loaded. The tests share one pattern: set the stored values and fields a
 * component reads, let frames run so that it acts, then check the objects it changed. Most loop
 * over a table of cases and build a new Harness for each. Values put on GlobalGameHandler and
 * GameManager are set back at the end, so that they do not leak into later tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "frontend/CameraAdjustSize.h"
#include "frontend/HUDFPS.h"
#include "frontend/SelectedTabluButtonClicked.h"
#include "frontend/SetTableTexture.h"
#include "frontend/StartScriptController.h"
#include "helpers/Harness.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

using namespace engine;
using testing_support::Harness;

namespace {

// In each row, size times width over height comes to about 10.667, which is the half-width the
// camera sees: 6.0 x 1280/720, 8.0 x 1024/768 and 18.963 x 720/1280 all agree. A narrower screen
// therefore needs a larger size.
TEST(FrontendWidgets, TheCameraKeepsItsWidthOnEveryScreen) {
    const struct {
        int w, h;
        float size;
    } cases[] = {{1280, 720, 6.0f}, {2340, 1080, 4.923f}, {1024, 768, 8.0f}, {720, 1280, 18.963f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(CameraAdjustSize::adjustedSize(5.f, c.w, c.h), c.size, 0.001f)
            << c.w << " x " << c.h;
    }

    Harness h({.screenWidth = 2340, .screenHeight = 1080});
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>().orthographicSize = 5.f;
    cam.AddComponent<CameraAdjustSize>();
    // Three frames, not one, so that an adjustment applied again to its own result could show up
    // as a different size.
    h.step(3);
    EXPECT_NEAR(Camera::main()->orthographicSize, 4.923f, 0.001f) << "once, when the scene starts";
}

TEST(FrontendWidgets, TheFrameRateReadoutColoursItsFigure) {
    // The rows pin the upper limit from both sides: 29.99 is still yellow and 30 is already green.
    // 9.5 stands for the red range.
    const struct {
        float fps;
        const char* text;
        Color color;
    } cases[] = {{9.5f, "9.50 FPS", Color(1, 0, 0)},
                 {29.99f, "29.99 FPS", Color(1, 0.92f, 0.016f)},
                 {30.f, "30.00 FPS", Color(0, 1, 0)},
                 {60.f, "60.00 FPS", Color(0, 1, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Harness h;
        GameObject& g = GameObject::Create("FPS");
        auto& text = g.AddComponent<Text>();
        g.AddComponent<HUDFPS>();
        const float frame = 1.f / c.fps;
        // Runs frames of 1/fps seconds until the first figure appears. The limit allows a little
        // over one second of game time, such as 62 frames at 60 FPS or 11 at 9.5, so a readout
        // that stays empty fails the comparison below and does not loop forever.
        for (int i = 0; i < int(c.fps) + 2 && text.text.empty(); ++i) h.rt().frame(frame);
        EXPECT_EQ(text.text, c.text);
        EXPECT_TRUE(text.color == c.color);
    }
}

TEST(FrontendWidgets, TheFrameRateReadoutNeedsALabel) {
    Harness h;
    auto& readout = GameObject::Create("FPS").AddComponent<HUDFPS>();
    // Over 40 frames the message must appear once, which shows that the component switches itself
    // off and does not complain on every update.
    h.step(40);
    EXPECT_FALSE(readout.enabled());
    EXPECT_EQ(h.log().count("UtilityFramesPerSecond needs a Text component!"), 1);
}

TEST(FrontendWidgets, TheTablePictureFollowsTheChosenTableAfterTheFirstGame) {
    // With "firsttime" at 0 the first picture is shown whatever the table number, even for 30.
    // With it at 1 the number is the index, and 30, beyond the six pictures, leaves both renderers
    // as they were.
    const struct {
        int firstTime, table;
        int shown;  // index of the picture shown; -1: unchanged
    } cases[] = {{1, 4, 4}, {1, 0, 0}, {0, 4, 0}, {1, 30, -1}, {0, 30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("firsttime " + std::to_string(c.firstTime) + " table " +
                     std::to_string(c.table));
        Harness h;
        PlayerPrefs::SetInt("firsttime", c.firstTime);
        GlobalGameHandler::TableNumber = c.table;
        std::vector<std::shared_ptr<Texture>> pictures;
        for (int i = 0; i < 6; ++i)
            pictures.push_back(Texture::make("table" + std::to_string(i), 1, 1));
        // A picture outside the list, so that "unchanged" can be told from each of the six
        // choices.
        const auto before = Texture::make("before", 1, 1);
        GameObject& top = GameObject::Create("Table");
        auto& topSprite = top.AddComponent<SpriteRenderer>();
        topSprite.sprite = before;
        GameObject& under = GameObject::Create("Downside");
        auto& underMesh = under.AddComponent<MeshRenderer>();
        underMesh.shape = MeshRenderer::Shape::Quad;
        underMesh.material->mainTexture = before;
        auto& setter = top.AddComponent<SetTableTexture>();
        setter.sprites = pictures;
        setter.downside = &under;
        h.step();
        const auto want = c.shown < 0 ? before : pictures[c.shown];
        EXPECT_EQ(topSprite.sprite, want);
        EXPECT_EQ(underMesh.material->mainTexture, want);
    }
    // TableNumber is static and outlives each Harness, so the last case's 30 would otherwise reach
    // the next test.
    GlobalGameHandler::TableNumber = 0;
}

TEST(FrontendWidgets, TheStartScreenShowsSignInUntilAnAccountHasSignedIn) {
    for (bool signedIn : {false, true}) {
        Harness h;
        if (signedIn) PlayerPrefs::SetString("LoggedType", "guest");
        GameObject& splash = GameObject::Create("Splash");
        GameObject& login = GameObject::Create("Login");
        GameObject& menu = GameObject::Create("Menu");
        // All three start hidden, so a canvas found active afterwards was switched on by the
        // component.
        for (GameObject* g : {&splash, &login, &menu}) g->SetActive(false);
        auto& start = GameObject::Create("Start").AddComponent<StartScriptController>();
        start.splashCanvas = &splash;
        start.LoginCanvas = &login;
        start.menuCanvas = &menu;
        h.step();
        EXPECT_TRUE(h.log().contains("START SCRIPT"));
        EXPECT_EQ(splash.activeSelf(), signedIn);
        EXPECT_EQ(login.activeSelf(), !signedIn);
        EXPECT_FALSE(menu.activeSelf());
        // Called directly, this switches the menu on and leaves the login canvas as the first step
        // set it.
        start.HideAllElements();
        EXPECT_TRUE(menu.activeSelf());
        EXPECT_EQ(login.activeSelf(), !signedIn) << "it hides nothing";
    }
}

TEST(FrontendWidgets, ATableButtonChoosesItsTableWhenTheMatchCountCoversTheFee) {
    // The limit is inclusive: 49 coins do not cover a fee of 50 but 50 do, and a free table needs
    // none.
    const struct {
        int fee, coins;
        bool chosen;
    } cases[] = {{0, 0, true}, {50, 49, false}, {50, 50, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("fee " + std::to_string(c.fee) + " coins " + std::to_string(c.coins));
        Harness h;
        GameManager& match = GameManager::Instance();
        match.coinsCount = c.coins;
        match.tableNumber = 0;
        // Differs from every fee in the cases, so a payout left alone can be told from one that
        // was set.
        match.payoutCoins = 15000000;
        GameObject& dialog = GameObject::Create("Dialog");
        dialog.SetActive(false);
        match.dialog = &dialog;
        GameObject& g = GameObject::Create("Table7");
        auto& button = g.AddComponent<Button>();
        bool oldHandlerRan = false;
        // Added before the step, so that the component has an earlier listener to replace when it
        // starts.
        button.addListener([&] { oldHandlerRan = true; });
        auto& table = g.AddComponent<SelectedTabluButtonClicked>();
        table.tableNumber = 7;
        table.fee = c.fee;
        h.step();
        button.click();
        EXPECT_FALSE(oldHandlerRan) << "its own handler replaces the others";
        EXPECT_TRUE(h.log().contains("Fee: " + std::to_string(c.fee) +
                                     "  Coins: " + std::to_string(c.coins)));
        EXPECT_EQ(match.tableNumber, c.chosen ? 7 : 0);
        EXPECT_EQ(match.payoutCoins, c.chosen ? c.fee : 15000000);
        EXPECT_EQ(dialog.activeSelf(), !c.chosen);
        match.coinsCount = 0;
        match.tableNumber = 0;
        match.payoutCoins = 15000000;
        // The dialog belongs to this case's Harness, which is destroyed at the end of the pass, so
        // the manager must not keep the pointer.
        match.dialog = nullptr;
    }
}

}  // namespace
