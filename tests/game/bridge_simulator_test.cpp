/*
 * Checks the ad simulator's own scene objects: their places, colours, texts and lifetimes on a
 * canvas that outlives scene loads. The fixture loads a scene with the simulator and runs one
 * frame; the tests then call the simulator directly and read the results from the scene by object
 * name. Banner settings are held by the simulator and applied when a banner is shown, so they may
 * be set before one exists. Screen positions count from the bottom left.
 */
#include <gtest/gtest.h>

#include <string>

#include "bridge/GameSdkTestUI.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/frontend_support.h"
#include "helpers/Harness.h"
#include "localization/Languages.h"
#include "localization/Localization.h"

using namespace engine;
using testing_support::Harness;

namespace {

/// A scene holding the simulator, as the test scene does.
class BridgeSimulator : public testing::Test {
protected:
    BridgeSimulator() {
        SceneManager::registerScene(
            "SimScene", [] { GameObject::Create("Simulator").AddComponent<GameSdkTestUI>(); });
        // The tests expect the canvas to be there already, so a frame runs after the load to let
        // the simulator start.
        h.loadScene("SimScene");
        h.step();
    }
    // Looks the component up on each call, so no reference is carried over a scene load.
    GameSdkTestUI& ui() { return *GameObject::Find("Simulator")->GetComponent<GameSdkTestUI>(); }
    static Rect rectOf(const char* name) {
        GameObject* g = GameObject::Find(name);
        // An EXPECT, since ASSERT macros cannot be used in a function that returns a value. A
        // missing object is recorded as a failure and gives an empty rectangle, so the test goes
        // on.
        EXPECT_NE(g, nullptr) << name;
        return g ? g->GetComponent<RectTransform>()->screenRect() : Rect{};
    }
    static void expectRect(const char* name, Rect want) {
        const Rect got = rectOf(name);
        EXPECT_FLOAT_EQ(got.x, want.x) << name;
        EXPECT_FLOAT_EQ(got.y, want.y) << name;
        EXPECT_FLOAT_EQ(got.w, want.w) << name;
        EXPECT_FLOAT_EQ(got.h, want.h) << name;
    }
    void click(const char* name) {
        const Rect r = rectOf(name);
        const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        // The press and the release each get a frame; both in one frame might not be seen as a
        // click.
        h.press(centre);
        h.step();
        h.release(centre);
        h.step();
    }

    Harness h;
};

TEST_F(BridgeSimulator, TheCanvasIsAnOverlayKeptAcrossLoads) {
    GameObject* canvasObject = GameObject::Find("SdkTestCanvas");
    ASSERT_NE(canvasObject, nullptr);
    const Canvas* canvas = canvasObject->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 999);
    EXPECT_FALSE(canvas->scaleWithScreen);
    EXPECT_TRUE(canvasObject->persistent());
    ASSERT_NE(GameObject::Find("SdkTestEventSystem"), nullptr);
    EXPECT_FALSE(GameObject::Find("SdkTestEventSystem")->persistent());

    h.loadScene("SimScene");
    h.step();
    // The same object, not merely one of the same name: the canvas was kept and not built again.
    EXPECT_EQ(GameObject::Find("SdkTestCanvas"), canvasObject);
    EXPECT_NE(GameObject::Find("SdkTestEventSystem"), nullptr) << "made again for the new scene";
}

// The height is 50 on the phone sizes and 90 on 2048 x 1536; the full flag changes only the
// landscape phone, to 32. Alignments 0 to 2 sit at the bottom, y = 0, and 3 to 5 at the top, at
// screen height less banner height: 720 - 32 = 688, 1536 - 90 = 1446.
TEST_F(BridgeSimulator, BannerSizeAndPlaceFollowScreenAlignmentAndFullFlag) {
    const struct {
        int w, h;
        int align;
        bool full;
        Rect rect;
    } cases[] = {
        {1280, 720, 0, false, {0, 0, 1280, 50}},     {1280, 720, 0, true, {0, 0, 1280, 32}},
        {720, 1280, 0, false, {0, 0, 720, 50}},      {720, 1280, 0, true, {0, 0, 720, 50}},
        {2048, 1536, 0, false, {0, 0, 2048, 90}},    {2048, 1536, 0, true, {0, 0, 2048, 90}},
        {1280, 720, 1, false, {0, 0, 1280, 50}},     {1280, 720, 4, false, {0, 670, 1280, 50}},
        {1280, 720, 4, true, {0, 688, 1280, 32}},    {720, 1280, 5, false, {0, 1230, 720, 50}},
        {2048, 1536, 3, false, {0, 1446, 2048, 90}}, {1280, 720, 2, false, {0, 0, 1280, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " align " +
                     std::to_string(c.align) + (c.full ? " full" : ""));
        h.rt().setScreenSize(c.w, c.h);
        // Takes the previous row's banner away first, because showing again would keep the old
        // one. The settings below are then made with no banner up and must hold until the show.
        ui().testHideBanner();
        h.step();
        ui().setBannerIsFull(c.full);
        ui().setBannerAlignType(static_cast<BannerAlignType>(c.align));
        ui().testShowBanner();
        expectRect("bannerImg", c.rect);
    }
}

TEST_F(BridgeSimulator, ShowingTheBannerLogsTheScreenSizeAtBothPlacings) {
    LogCapture log;
    ui().testShowBanner();
    EXPECT_EQ(log.count("宽:1280高：720"), 2);
    GameObject* banner = GameObject::Find("bannerImg");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->transform().parent(), GameObject::Find("SdkTestCanvas"));
    EXPECT_EQ(banner->GetComponent<Image>()->color, Color(0.99215686f, 0.5372549f, 0.5019608f, 1));

    // Cleared so that the count below covers only the hide and the flag change.
    log.clear();
    ui().testHideBanner();
    ui().setBannerIsFull(true);
    EXPECT_EQ(log.count("宽:1280高：720"), 1) << "placing without a banner only logs";
}

TEST_F(BridgeSimulator, ASecondShowKeepsTheBannerAndShowAfterHideMakesANewOne) {
    ui().testShowBanner();
    // A Ref can tell that its object is gone, which a plain pointer could not.
    Ref<GameObject> first = GameObject::Find("bannerImg");
    ui().testShowBanner();
    h.step();
    EXPECT_EQ(GameObject::Find("SdkTestCanvas")->transform().childCount(), 1);
    EXPECT_EQ(ui().ads_test_banner, first.get());

    ui().testHideBanner();
    // Checked without a frame in between: hiding removes the banner at once.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(GameObject::Find("bannerImg"), nullptr);
    ui().testShowBanner();
    ASSERT_NE(GameObject::Find("bannerImg"), nullptr);
    EXPECT_NE(GameObject::Find("bannerImg"), first.get());
}

TEST_F(BridgeSimulator, AnUnknownAlignmentLeavesTheBannerWhereItIs) {
    ui().setBannerAlignType(BannerAlignType::bannerAlignTopLeft);
    ui().testShowBanner();
    // 9 lies outside the alignments in use. The banner must stay at the top, y = 720 - 50 = 670,
    // and not fall back to the bottom.
    ui().setBannerAlignType(static_cast<BannerAlignType>(9));
    expectRect("bannerImg", {0, 670, 1280, 50});
}

TEST_F(BridgeSimulator, TheInterstitialCoversTheScreenAndItsCloseButtonRemovesIt) {
    h.rt().setScreenSize(1281, 721);  // odd sizes: the caption's insets round down
    Languages::isInitLanguages = true;
    Localization::setLanguage("ChineseSimplified");
    ui().testShowBanner();
    ui().testShowAds();
    frontend_support::resetRunState();
    GameObject* ads = GameObject::Find("adsImg");
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->transform().parent(), GameObject::Find("SdkTestCanvas"));
    // The banner was shown first and is child 0. Later siblings are drawn over earlier ones, so
    // child 1 covers it.
    EXPECT_EQ(GameObject::Find("SdkTestCanvas")->transform().child(1), ads) << "in front";
    EXPECT_EQ(ads->GetComponent<Image>()->color, Color(0.38039216f, 0.84313726f, 1.0f, 1));
    expectRect("adsImg", {0, 0, 1281, 721});
    // The button is 50 wide and high and stands 50 in from the top right corner: 1281 - 50 - 50 =
    // 1181 and 721 - 50 - 50 = 621.
    expectRect("adsCloseBtn", {1181, 621, 50, 50});
    expectRect("closeText", {1181, 621, 50, 50});
    // Centring a 350 x 50 caption gives (1281 - 350) / 2 = 465.5 and (721 - 50) / 2 = 335.5, which
    // round down to 465 and 335.
    expectRect("adsText", {465, 335, 350, 50});
    EXPECT_EQ(GameObject::Find("adsCloseBtn")->transform().parent(), ads);
    EXPECT_NE(GameObject::Find("adsCloseBtn")->GetComponent<Button>(), nullptr);
    const Text& x = *GameObject::Find("closeText")->GetComponent<Text>();
    EXPECT_EQ(x.text, "X");
    EXPECT_EQ(x.fontSize, 25);
    EXPECT_EQ(x.color, Color::black());
    EXPECT_EQ(x.alignment, Text::Align::Center);
    const Text& caption = *GameObject::Find("adsText")->GetComponent<Text>();
    EXPECT_EQ(caption.text, "插页广告模拟测试");
    EXPECT_EQ(caption.fontSize, 40);
    EXPECT_EQ(caption.alignment, Text::Align::Center);

    ui().testShowAds();
    h.step();
    // Two children are the banner and one interstitial; the second show added nothing.
    EXPECT_EQ(GameObject::Find("SdkTestCanvas")->transform().childCount(), 2) << "one of each";

    click("adsCloseBtn");
    EXPECT_EQ(GameObject::Find("adsImg"), nullptr);
    // The simulator's own field must be cleared along with the object, or it would go on pointing
    // at an interstitial that is gone.
    EXPECT_FALSE(ui().ads_test_interstitial);
    EXPECT_NE(GameObject::Find("bannerImg"), nullptr);

    // Closing is not final: the next show has to build a new interstitial.
    ui().testShowAds();
    EXPECT_NE(GameObject::Find("adsImg"), nullptr);
}

}  // namespace
