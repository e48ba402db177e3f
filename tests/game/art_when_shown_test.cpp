/*
 * Covers two ways of arranging painting work: leaving a picture unpainted until it is shown, and
 * painting a canvas in bands. The first tests look for empty pixels before showing and full ones
 * after, on a lone panel and on the match's hidden cards. The last compares a canvas painted in
 * one call with one blended pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "engine/ui/UI.h"
#include "game/shot_support.h"
#include "scenes/art/Canvas.h"
#include "scenes/art/hud.h"

using engine::GameObject;
using engine::Vec2;

namespace {

// Pictures painted when first shown ------------------------------------------------------

TEST(ArtWhenShown, APanelLeftForLaterIsTheSamePanelPaintedOnce) {
    const engine::Color blue = engine::Color::rgb255(30, 60, 140, 230);
    auto later = art::roundedPanelWhenShown(120, 60, 12, blue);
    EXPECT_EQ(later->width, 120);
    EXPECT_EQ(later->height, 60);
    EXPECT_TRUE(later->pixels.empty()) << "painted before anything asked for it";
    later->ensurePainted();
    EXPECT_EQ(later->pixels, art::roundedPanel(120, 60, 12, blue)->pixels);
    const auto version = later->version;
    later->ensurePainted();
    EXPECT_EQ(later->version, version) << "painted twice";
}

// Finds inactive objects too, which the hidden pause panel needs; destroyed ones are skipped and
// null means no match.
GameObject* objectNamed(const std::string& name) {
    for (const auto& o : engine::Runtime::current().objects())
        if (o->name == name && !o->isDestroyed()) return o.get();
    return nullptr;
}

/// The match builds its pause, result and store cards hidden; the player may never open them.
TEST(ArtWhenShown, TheMatchsHiddenCardsArePaintedWhenFirstShown) {
    shot::Table t(1);
    engine::sdl::SdlFrontend frontend;
    t.h.rt().setRenderer(frontend.makeOffscreenRenderer(t.h.rt()));
    // Drawing this frame paints the panels on show, so hidden ones are looked at only after it.
    t.h.step();
    // A panel shown elsewhere too (panels of one size and colour share a picture) is painted.
    std::set<const engine::Texture*> shown;
    for (const auto& o : t.h.rt().objects())
        if (auto* image = o->GetComponent<engine::Image>(); image && o->activeInHierarchy())
            shown.insert(image->sprite.get());
    int hiddenPanels = 0;
    for (const auto& o : t.h.rt().objects()) {
        auto* image = o->GetComponent<engine::Image>();
        if (o->activeInHierarchy() || !image || !image->sprite || image->sprite->name != "panel" ||
            shown.count(image->sprite.get()))
            continue;
        ++hiddenPanels;
        EXPECT_TRUE(image->sprite->pixels.empty()) << o->name << " painted while hidden";
    }
    EXPECT_GE(hiddenPanels, 4);

    GameObject* pause = objectNamed("PausePanel");
    ASSERT_NE(pause, nullptr);
    const auto& screen = static_cast<const engine::sdl::OffscreenRenderer&>(*t.h.rt().renderer());
    // The middle of a 1280x720 screen, where the card should appear; kept by value because the
    // next step draws over the frame.
    const std::uint32_t before = screen.pixel(640, 360);
    pause->SetActive(true);
    t.h.step();
    const auto& card = pause->transform().find("Card")->GetComponent<engine::Image>()->sprite;
    EXPECT_EQ(card->pixels.size(), size_t(card->width) * card->height);
    EXPECT_NE(screen.pixel(640, 360), before) << "the card does not show";
}

// Pictures painted on several cores --------------------------------------------------------

TEST(ArtBands, APicturePaintedInBandsIsThePicturePaintedPixelByPixel) {
    // The colour depends on position alone, so painting order cannot change it, and fmod keeps
    // each channel from 0 to below 1. Alpha varies too, so blending over the base colour is
    // tested.
    auto shade = [](Vec2 p) {
        return art::Rgba{std::fmod(p.x * 0.37f, 1.f), std::fmod(p.y * 0.11f, 1.f),
                         std::fmod((p.x + p.y) * 0.05f, 1.f), std::fmod(p.x * p.y * 0.003f, 1.f)};
    };
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{3, 2}, Size{700, 500}, Size{1, 5000}}) {
        const art::Rgba under{0.1f, 0.2f, 0.3f, 0.5f};
        art::Canvas banded(s.width, s.height, under), inTurn(s.width, s.height, under);
        // Row 0 is left as the base colour: painting starts at y = 1, matching the loop below,
        // with the end values exclusive and samples taken at pixel centres.
        banded.paint(shade, 0, 1, s.width, s.height);
        for (int y = 1; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) inTurn.blend(x, y, shade(Vec2(x + 0.5f, y + 0.5f)));
        EXPECT_EQ(banded.toTexture("banded")->pixels, inTurn.toTexture("in turn")->pixels)
            << s.width << "x" << s.height;
    }
}

}  // namespace
