/*
 * Builds a small test scene: a camera, the simulator, the ad manager and a column of buttons. The
 * banner and interstitial buttons find the simulator by object name at each click and call it
 * directly, while the video and toast buttons go through the GameSdkQuarn bridge.
 */
#include "scenes/SdkTestScene.h"

#include <functional>
#include <string>

#include "bridge/ADManager.h"
#include "bridge/GameSdkQuarn.h"
#include "bridge/GameSdkTestUI.h"
#include "bridge/overlay.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

constexpr float kButtonWidth = 260;
constexpr float kButtonHeight = 56;
constexpr float kGap = 14;

// Returns null when the object or its component is absent, so callers test the result before using
// it. The name must match the one given in buildSdkTestScene().
GameSdkTestUI* simulator() {
    GameObject* holder = GameObject::Find("SdkTestUI");
    return holder ? holder->GetComponent<GameSdkTestUI>() : nullptr;
}

void addButton(GameObject& column, int row, const char* name, const char* caption,
               std::function<void()> onClick) {
    // Each row lies one button and one gap lower, 70 units: row 0 is at -70, row 1 at -140 and row
    // 6 at -490.
    const float y = -(kButtonHeight + kGap) * float(row + 1);
    RectTransform& rect = overlay::element(name, column, 0, y, kButtonWidth, kButtonHeight);
    rect.anchorMin = rect.anchorMax = {0, 1};
    auto& image = rect.gameObject().AddComponent<Image>();
    image.color = Color::rgb255(52, 128, 220);
    image.cornerRadius = 12;
    rect.gameObject().AddComponent<Button>().addListener(std::move(onClick));
    GameObject& label = GameObject::Create("Text", &rect.gameObject());
    label.AddComponent<RectTransform>().stretch();
    overlay::label(label, caption, 24);
}

void buildSdkTestScene() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 0, -10};
    cam.AddComponent<Camera>().backgroundColor = Color::rgb255(30, 54, 44);

    GameObject::Create("SdkTestUI").AddComponent<GameSdkTestUI>();
    GameObject::Create("ADManager").AddComponent<ADManager>().isStartBanner = true;

    GameObject& canvasObject = GameObject::Create("SdkTestControls");
    canvasObject.AddComponent<Canvas>();
    canvasObject.AddComponent<RectTransform>().stretch();
    // The column has no height; the buttons hang below its top left corner, so adding a row needs
    // no change here.
    RectTransform& column = overlay::element("Buttons", canvasObject, 40, -60, kButtonWidth, 0);
    column.anchorMin = column.anchorMax = column.pivot = {0, 1};

    // Counts up with each button, so the order of the calls is the order on screen.
    int row = 0;
    addButton(column.gameObject(), row++, "BannerBtn", "横幅 Banner", [] {
        if (auto* ui = simulator()) ui->testShowBanner();
    });
    addButton(column.gameObject(), row++, "HideBannerBtn", "隐藏 Hide banner", [] {
        if (auto* ui = simulator()) ui->testHideBanner();
    });
    addButton(column.gameObject(), row++, "AlignBtn", "位置 Alignment", [] {
        if (auto* ui = simulator()) {
            // Steps through the alignments and wraps round, from 5 back to 0. This relies on the
            // enum's values running from 0 to 5, so a new alignment needs a new divisor.
            const int next = (static_cast<int>(ui->ads_test_banner_alignType) + 1) % 6;
            ui->setBannerAlignType(static_cast<BannerAlignType>(next));
        }
    });
    addButton(column.gameObject(), row++, "FullBtn", "全屏 Full banner", [] {
        if (auto* ui = simulator()) ui->setBannerIsFull(!ui->banner_is_full);
    });
    addButton(column.gameObject(), row++, "AdsBtn", "插页 Interstitial", [] {
        if (auto* ui = simulator()) ui->testShowAds();
    });
    addButton(column.gameObject(), row++, "VideoBtn", "视频 Rewarded video", [] {
        // The reward callback only writes a log line, so a granted reward can be seen without
        // changing any coins.
        GameSdkQuarn::instance().showVideoAds("free", [] { Log::line("SdkTest: reward granted"); });
    });
    addButton(column.gameObject(), row++, "ToastBtn", "提示 Toast",
              [] { GameSdkQuarn::instance().showGameMessage("模拟提示 A simulated toast"); });
}

}  // namespace

void registerSdkTestScene() { SceneManager::registerScene("SdkTest", buildSdkTestScene); }
