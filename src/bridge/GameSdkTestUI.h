#pragma once

#include "bridge/GameSdkQuarn.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

/// Simulated ads for runs without a native host: a coloured banner strip placed by the
/// banner alignment, and a full-screen interstitial with a close button, on an overlay canvas
/// of its own ("SdkTestCanvas", kept across scene loads). Nothing in the bridge calls it; its
/// operations are for test controls and the desktop stand-in host.
class GameSdkTestUI : public engine::Behaviour {
public:
    GameSdkTestUI();

    void Awake() override;

    void testShowBanner();
    void testHideBanner();
    void testShowAds();
    void setBannerAlignType(BannerAlignType alignType);
    void setBannerIsFull(bool isFull);

    /// The overlay canvas, made when absent (and the event system beside it).
    static engine::GameObject& sdkTestCanvas();
    /// Back over a simulated ad closes it, as the phone's Back closes an ad over the game: the
    /// topmost one on show with a close button (interstitial or video) is closed as by that
    /// button. False when none is on show.
    static bool closeShownAd();

    engine::Ref<engine::GameObject> ads_test_banner;
    engine::Ref<engine::GameObject> ads_test_interstitial;
    BannerAlignType ads_test_banner_alignType = BannerAlignType::bannerAlignBottomMiddle;
    bool banner_is_full = false;

private:
    void placeBanner();
};
