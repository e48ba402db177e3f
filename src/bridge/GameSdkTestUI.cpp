/*
 * Builds pretend ads out of ordinary UI objects on one shared canvas found by name. testShowBanner
 * and testShowAds each keep a reference to the ad they made and do nothing while it is set; hiding
 * or closing the ad clears it. The two banner setters store their value and leave the layout to
 * placeBanner, which works out the whole rectangle again from the stored values and the screen
 * size. A value set before the banner exists is therefore applied once it is shown.
 */
#include "bridge/GameSdkTestUI.h"

#include "bridge/overlay.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "localization/Localization.h"

using namespace engine;

namespace {

constexpr Color kBannerColor{0.99215686f, 0.5372549f, 0.5019608f, 1.f};
constexpr Color kInterstitialColor{0.38039216f, 0.84313726f, 1.f, 1.f};

}  // namespace

GameSdkTestUI::GameSdkTestUI() {
    registerMethod("testShowBanner", &GameSdkTestUI::testShowBanner);
    registerMethod("testHideBanner", &GameSdkTestUI::testHideBanner);
    registerMethod("testShowAds", &GameSdkTestUI::testShowAds);
}

void GameSdkTestUI::Awake() { sdkTestCanvas(); }

GameObject& GameSdkTestUI::sdkTestCanvas() {
    // Looked up by name, not held in a member, so that a component in a later scene finds the
    // canvas that was kept and does not stack a second one.
    GameObject* canvasObject = GameObject::Find("SdkTestCanvas");
    if (!canvasObject) {
        canvasObject = &GameObject::Create("SdkTestCanvas");
        // Real pixels: the ads keep their sizes on every screen, as a native overlay would.
        auto& canvas = canvasObject->AddComponent<Canvas>();
        canvas.sortingOrder = 999;
        canvas.scaleWithScreen = false;
        canvasObject->AddComponent<RectTransform>().stretch();
        GameObject::DontDestroyOnLoad(*canvasObject);
    }
    // The host's UI layer takes the pointer by itself; the object stands for the simulator's
    // pointer input, made once per scene.
    if (!GameObject::Find("SdkTestEventSystem")) GameObject::Create("SdkTestEventSystem");
    return *canvasObject;
}

bool GameSdkTestUI::closeShownAd() {
    GameObject* canvas = GameObject::Find("SdkTestCanvas");
    if (!canvas) return false;
    const auto& shown = canvas->transform().children();
    // Later siblings are drawn in front, so the walk runs backwards to meet the topmost ad first.
    // Ads without a button, such as the banner, are passed over. The click may destroy the ad, so
    // the loop returns at once and does not go on through the children.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (GameObject* ad = it->get(); ad && ad->activeInHierarchy())
            if (auto* close = ad->GetComponentInChildren<Button>()) {
                close->click();
                return true;
            }
    return false;
}

void GameSdkTestUI::testShowBanner() {
    if (ads_test_banner) return;
    GameObject& canvas = sdkTestCanvas();
    RectTransform& rect = overlay::element("bannerImg", canvas, 0, 0, 0, 0);
    rect.gameObject().AddComponent<Image>().color = kBannerColor;
    // placeBanner reaches the banner through this reference, so it has to be set before the call;
    // until then the rectangle is the zero-sized one made above.
    ads_test_banner = &rect.gameObject();
    placeBanner();
    rect.transform().setAsLastSibling();
    placeBanner();
}

void GameSdkTestUI::testHideBanner() {
    GameObject::Destroy(ads_test_banner.get());
    ads_test_banner = nullptr;
}

void GameSdkTestUI::setBannerAlignType(BannerAlignType alignType) {
    ads_test_banner_alignType = alignType;
    placeBanner();
}

void GameSdkTestUI::setBannerIsFull(bool isFull) {
    banner_is_full = isFull;
    placeBanner();
}

void GameSdkTestUI::placeBanner() {
    const int w = Screen::width();
    const int h = Screen::height();
    Log::print("宽:", w, "高：", h);
    GameObject* banner = ads_test_banner.get();
    if (!banner) return;

    // The strip always spans the screen, so the middle, left and right alignments only
    // differ in name; the height follows the screen's shape.
    int height = 50;
    // Only a landscape screen with the full flag set gets the lower strip: 1280 by 720 gives 32,
    // while 720 by 1280 stays at 50.
    if (w > h && banner_is_full) height = 32;
    // Tested last, so 90 replaces either height above.
    if (GameSdkQuarn::instance().deviceIsIpad()) height = 90;

    const int align = static_cast<int>(ads_test_banner_alignType);
    const bool bottom = align >= 0 && align <= 2;
    const bool top = align >= 3 && align <= 5;
    // An alignment outside 0 to 5 leaves the banner's rectangle as it was.
    if (!bottom && !top) return;
    auto* rect = banner->GetComponent<RectTransform>();
    const float edge = bottom ? 0.f : 1.f;
    // Anchors and pivot share one edge, so a zero offset puts the strip flush against it: at 0 it
    // grows up from the bottom, at 1 it hangs down from the top.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, edge};
    rect->anchoredPosition = {0, 0};
    rect->sizeDelta = {float(w), float(height)};
}

void GameSdkTestUI::testShowAds() {
    if (ads_test_interstitial) return;
    GameObject& canvas = sdkTestCanvas();
    const int w = Screen::width();
    const int h = Screen::height();

    GameObject& ads = GameObject::Create("adsImg", &canvas);
    ads.AddComponent<RectTransform>().stretch();
    ads.AddComponent<Image>().color = kInterstitialColor;

    RectTransform& close =
        overlay::element("adsCloseBtn", ads, float(w - 100), float(h - 100), 50, 50);
    close.gameObject().AddComponent<Image>();
    auto& closeButton = close.gameObject().AddComponent<Button>();
    GameObject& closeText = GameObject::Create("closeText", &close.gameObject());
    closeText.AddComponent<RectTransform>().stretch();
    overlay::label(closeText, "X", 25, Color::black());

    // Half of the space left over on each axis centres the caption: on 1280 by 720 it starts at
    // 465, 335.
    RectTransform& caption =
        overlay::element("adsText", ads, float((w - 350) / 2), float((h - 50) / 2), 350, 50);
    overlay::label(caption.gameObject(), Localization::Get("AdInterstitial").c_str(), 40);

    ads.transform().setAsLastSibling();
    ads_test_interstitial = &ads;
    // The canvas outlives scenes and this component may not: the handler holds both by
    // reference and closes the interstitial even when the simulator has gone.
    closeButton.addListener([self = Ref<GameSdkTestUI>(this), shown = Ref<GameObject>(&ads)] {
        GameObject::Destroy(shown.get());
        if (GameSdkTestUI* ui = self.get()) ui->ads_test_interstitial = nullptr;
    });
}
