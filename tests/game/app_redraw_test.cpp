#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/app/Runtime.h"
#include "engine/render/RedrawWatch.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/WindowRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "engine/ui/shownGraphics.h"
#include "game/frontend_support.h"
#include "game/shot_support.h"

using namespace engine;

namespace {

/// How many of the next `frames` frames a window would draw, and the most of the screen one
/// of them drew.
struct Drawn {
    int frames = 0;
    int widest = 0;
    bool whole = false;
};
Drawn framesDrawn(testing_support::Harness& h, RedrawWatch& watch, int frames) {
    Drawn out;
    for (int i = 0; i < frames; ++i) {
        h.step();
        const RedrawWatch::Change change = watch.change(h.rt());
        if (!change.any()) continue;
        ++out.frames;
        out.widest = std::max(out.widest, change.area.w * change.area.h);
        out.whole = out.whole || change.whole;
    }
    return out;
}

Animator& heartBeat() { return *GameObject::Find("HeartBeating")->GetComponent<Animator>(); }

/// The match on level 1 with the heart's beat stopped (it plays for the whole match), the
/// aiming settled and one frame already shown.
struct StillTable {
    shot::Table t{1};
    RedrawWatch watch;
    StillTable() {
        heartBeat().setEnabled(false);
        t.h.runFor(1.f);
        watch.change(t.h.rt());
    }
    Drawn next(int frames) { return framesDrawn(t.h, watch, frames); }
};

/// Changes the text of a label by a delayed call, as a countdown does.
class DelayedLabel : public Behaviour {
public:
    Ref<Text> label;
    void Awake() override {
        registerMethod("Show", [this] {
            if (label) label->text = "Go";
        });
    }
};

}  // namespace

TEST(Redraw, AStillTableDrawsNothingMore) {
    StillTable s;
    EXPECT_EQ(s.next(60).frames, 0);
}

TEST(Redraw, TheBeatingHeartDrawsEveryFrameInItsGlowAlone) {
    StillTable s;
    heartBeat().setEnabled(true);
    const Drawn drawn = s.next(30);
    EXPECT_EQ(drawn.frames, 30);
    EXPECT_FALSE(drawn.whole);
    EXPECT_LE(drawn.widest, 100 * 100) << "the glow is 84 pixels square";
}

TEST(Redraw, ARollingBallDrawsEveryFrameItMovesAndNoneOnceAllRest) {
    StillTable s;
    GameObject& ball = s.t.cueBall();
    s.t.body(ball).setVelocity({-3.f, 0, 0});  // away from the rack
    // Physics ticks 50 times a second: a frame without a tick shows the ball where it was.
    int moved = 0, drawnWhenMoved = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const Vec3 before = ball.transform().position();
        s.t.h.step();
        const bool moves = !(ball.transform().position() == before);
        const bool drawn = s.watch.change(s.t.h.rt()).any();
        moved += moves;
        drawnWhenMoved += moves && drawn;
    }
    EXPECT_GE(moved, 20);
    EXPECT_EQ(drawnWhenMoved, moved);
    ASSERT_TRUE(s.t.h.runUntil([&] { return s.t.body(ball).velocity().approxZero(); }, 20.f));
    s.t.h.runFor(1.f);
    s.watch.change(s.t.h.rt());
    EXPECT_EQ(s.next(30).frames, 0);
}

TEST(Redraw, APointerMoveDrawsOneFrame) {
    StillTable s;
    s.t.h.move({40, 40});
    EXPECT_EQ(s.next(30).frames, 1);
}

TEST(Redraw, ADelayedChangeDrawsWhenItIsDue) {
    StillTable s;
    GameObject* prize = GameObject::Find("PrizeText");
    ASSERT_NE(prize, nullptr);
    auto& timer = GameObject::Create("Timer").AddComponent<DelayedLabel>();
    timer.label = Ref<Text>(prize->GetComponent<Text>());
    timer.Invoke("Show", 1.f);
    EXPECT_EQ(s.next(50).frames, 0);
    EXPECT_EQ(s.next(20).frames, 1);
}

TEST(Redraw, AWindowThatLostItsPixelsDrawsItWhole) {
    StillTable s;
    s.watch.invalidate();
    const Drawn drawn = s.next(10);
    EXPECT_EQ(drawn.frames, 1);
    EXPECT_TRUE(drawn.whole);
}

/// Frames of the table drawn as a window draws them (in part where it can) beside the same
/// frames drawn whole. `beforeFrame(i)` runs before frame i.
struct PartAndWhole {
    int differing = 0;        ///< pixels of the window's last frame unlike the whole one's
    int inPart = 0;           ///< frames the window drew in part
    std::vector<bool> drawn;  ///< of each frame, whether the window drew (and showed) it
    bool lastInPart = false;
};
template <class BeforeFrame>
PartAndWhole drawnInPartAndWhole(StillTable& s, int frames, BeforeFrame&& beforeFrame) {
    PartAndWhole out;
    const int w = s.t.h.rt().screenWidth(), h = s.t.h.rt().screenHeight();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* target = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!target) {
        ADD_FAILURE() << SDL_GetError();
        if (surface) SDL_FreeSurface(surface);
        return out;
    }
    {
        sdl::WindowRenderer window(target);
        sdl::OffscreenRenderer whole(w, h);
        for (int frame = 0; frame < frames; ++frame) {
            beforeFrame(frame);
            s.t.h.step();
            window.render();
            whole.render();
            if (window.lastDrawn().any() && !window.lastDrawn().whole) ++out.inPart;
            out.drawn.push_back(window.lastDrawn().any());
            out.lastInPart = window.lastDrawn().any() && !window.lastDrawn().whole;
        }
        SDL_RenderFlush(target);
        for (int y = 0; y < h; ++y) {
            const auto* row =
                static_cast<const std::uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
            for (int x = 0; x < w; ++x) {
                const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
                const std::uint32_t abgr =
                    (argb & 0xff00ff00u) | (argb >> 16 & 0xffu) | (argb & 0xffu) << 16;
                if (abgr != whole.pixel(x, y)) ++out.differing;
            }
        }
    }
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
    return out;
}

// Drawing only where the glow changed, over what lies under it kept from the frame before,
// leaves the window's pixels as drawing every frame whole leaves them.
TEST(Redraw, FramesDrawnInPartAreTheWholeFrames) {
    StillTable s;
    heartBeat().setEnabled(true);
    const PartAndWhole drawn = drawnInPartAndWhole(s, 20, [](int) {});
    EXPECT_GE(drawn.inPart, 19);
    EXPECT_EQ(drawn.differing, 0);
}

// The bar under the beating heart changes once, then holds: the frames after it are drawn over
// the new bar, not over what lay under the glow before.
TEST(Redraw, AChangeUnderTheBeatingGlowShowsInTheFramesAfterIt) {
    StillTable s;
    heartBeat().setEnabled(true);
    Image* bar = GameObject::Find("HeartBeating")->transform().parent()->GetComponent<Image>();
    ASSERT_NE(bar, nullptr);
    const PartAndWhole drawn = drawnInPartAndWhole(s, 20, [&](int frame) {
        if (frame == 10) bar->color = {bar->color.r * 0.5f, bar->color.g, bar->color.b, 1};
    });
    EXPECT_GE(drawn.inPart, 15);
    EXPECT_EQ(drawn.differing, 0);
}

// Once only its alpha moves, the glow is painted once and faded into its picture at each beat
// instead of painted again: every beat shows as the glow painted afresh at that alpha would.
TEST(Redraw, ABeatingGlowFadedFromItsKeptPictureIsTheGlowPaintedAtThatBeat) {
    StillTable s;
    heartBeat().setEnabled(true);
    const int w = s.t.h.rt().screenWidth(), h = s.t.h.rt().screenHeight();
    GameObject* halo = GameObject::Find("Halo");
    ASSERT_NE(halo, nullptr);
    const Rect box = halo->GetComponent<RectTransform>()->screenRect();
    sdl::OffscreenRenderer kept(w, h);
    int worst = 0;
    for (int frame = 0; frame < 12; ++frame) {
        s.t.h.step();
        kept.render();
        if (frame < 3) continue;  // the glow is faded from its kept picture from here on
        sdl::OffscreenRenderer afresh(w, h);
        afresh.render();
        for (int y = int(float(h) - box.y - box.h); y < int(float(h) - box.y); ++y)
            for (int x = int(box.x); x < int(box.x + box.w); ++x)
                for (int shift = 0; shift < 24; shift += 8) {
                    const int a = int(kept.pixel(x, y) >> shift & 0xffu);
                    const int b = int(afresh.pixel(x, y) >> shift & 0xffu);
                    worst = std::max(worst, std::abs(a - b));
                }
    }
    EXPECT_LE(worst, 2) << "the largest difference of a colour channel in the glow's box";
}

// The loading panel lies under the menu, its bar running, wholly hidden by the menu's hall.
TEST(Redraw, AStillMenuDrawsNothingAndNothingHidden) {
    testing_support::Harness h;
    frontend_support::resetRunState();
    frontend_support::registerGameIn("default");
    h.loadScene("Menu");
    h.runFor(2.f);  // the menu has faded in
    RedrawWatch watch;
    watch.change(h.rt());
    EXPECT_EQ(framesDrawn(h, watch, 120).frames, 0);
    int hidden = 0;
    for (Graphic* g : shownGraphics())
        for (GameObject* o = &g->gameObject(); o; o = o->transform().parent())
            hidden += o->name == "LoadingPanel";
    EXPECT_EQ(hidden, 0) << "graphics of the loading panel are drawn under the menu";
}

/// A change made before the last of six frames of a still table, and whether it can be drawn
/// in part.
struct ShownChange {
    const char* name;
    void (*make)(StillTable&);
    bool inPart;
};

Text& prizeText() { return *GameObject::Find("PrizeText")->GetComponent<Text>(); }

class RedrawShows : public testing::TestWithParam<ShownChange> {};

// Once its first frames are shown (pictures painted when first shown come out a frame
// later), the window shows nothing while nothing changes, then the change in the very frame
// it is made, with every pixel as a whole frame would have it.
TEST_P(RedrawShows, AChangeShowsInItsFrameAndNothingShowsWhileNothingChanges) {
    StillTable s;
    const ShownChange change = GetParam();
    const PartAndWhole drawn = drawnInPartAndWhole(s, 6, [&](int frame) {
        if (frame == 5) change.make(s);
    });
    ASSERT_EQ(drawn.drawn.size(), 6u);
    EXPECT_FALSE(drawn.drawn[3] || drawn.drawn[4]);
    EXPECT_TRUE(drawn.drawn[5]);
    EXPECT_EQ(drawn.lastInPart, change.inPart);
    EXPECT_EQ(drawn.differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RedrawShows,
    testing::Values(ShownChange{"Text", [](StillTable&) { prizeText().text = "Go"; }, true},
                    // Wrapped to three lines, the text reaches well above and below its rectangle.
                    ShownChange{"TextPastItsRectangle",
                                [](StillTable&) {
                                    prizeText().text =
                                        "A prize of a thousand coins for a clean break, "
                                        "and a thousand more for the black";
                                },
                                true},
                    ShownChange{"TextFaded", [](StillTable&) { prizeText().color.a *= 0.5f; },
                                true},
                    ShownChange{"BallMovedByCode",
                                [](StillTable& s) {
                                    const Vec3 p = s.t.cueBall().transform().position();
                                    s.t.place(s.t.cueBall(), {p.x - 0.5f, p.y});
                                },
                                false},
                    ShownChange{"PointerPress",
                                [](StillTable& s) {
                                    s.t.h.press({640, 360});
                                },
                                false}),
    [](const testing::TestParamInfo<ShownChange>& info) { return std::string(info.param.name); });

// The heart's beat changes the glow's alpha alone, which a window may show at a calmer rate;
// a text that changes with it, or anything moving, is not calm.
TEST(Redraw, OnlyAFadeInPlaceIsACalmChange) {
    StillTable s;
    heartBeat().setEnabled(true);
    int calm = 0;
    for (int frame = 0; frame < 20; ++frame) {
        s.t.h.step();
        calm += s.watch.change(s.t.h.rt()).tintsOnly;
    }
    EXPECT_EQ(calm, 20);
    prizeText().text = "Go";
    s.t.h.step();
    const RedrawWatch::Change text = s.watch.change(s.t.h.rt());
    EXPECT_TRUE(text.any());
    EXPECT_FALSE(text.tintsOnly);
    s.t.body(s.t.cueBall()).setVelocity({-3.f, 0, 0});
    s.t.h.step(4);
    const RedrawWatch::Change rolling = s.watch.change(s.t.h.rt());
    EXPECT_TRUE(rolling.whole);
    EXPECT_FALSE(rolling.tintsOnly);
}
