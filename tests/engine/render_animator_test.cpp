/*
 * Follows an animation from clip to screen: the animator changes the sprite's alpha and position,
 * the offscreen renderer draws, and single pixels are read back. The fixture builds a scene with
 * two one-second states, and the test moves game time between readings.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render_pixels.h"
#include "helpers/Harness.h"

using namespace engine;
using namespace render_pixels;
using testing_support::Harness;

namespace {

const Color kBackground = Color::rgb255(0, 0, 0);

/// A red square that an animator fades in and slides across the screen.
class RenderAnimator : public ::testing::Test {
protected:
    RenderAnimator() : h(screenOf(640, 360)), out(640, 360) {
        makeCamera(kBackground);
        GameObject& g = GameObject::Create("square");
        auto& sprite = g.AddComponent<SpriteRenderer>();
        sprite.color = Color(1, 0, 0, 0);
        AnimationClip fade;
        fade.length = 1.f;
        // Alpha keys use the first of the four numbers, here 0 to 1 over one second.
        fade.tracks.push_back(
            {"", AnimationTrack::Property::Alpha, {{0.f, {0, 0, 0, 0}}, {1.f, {1, 0, 0, 0}}}});
        AnimationClip slide;
        slide.length = 1.f;
        slide.tracks.push_back({"",
                                AnimationTrack::Property::LocalPosition,
                                {{0.f, {-4, 0, 0, 0}}, {1.f, {4, 0, 0, 0}}}});
        // A single key holds alpha at 1, so the square stays visible during the whole slide.
        slide.tracks.push_back({"", AnimationTrack::Property::Alpha, {{0.f, {1, 0, 0, 0}}}});
        animator = &g.AddComponent<Animator>();
        animator->addState("FadeIn", fade);
        animator->addState("Slide", slide);
        h.step();
    }
    Rgb seen(Vec3 world) {
        out.render();
        return at(out, h.toScreen(world));
    }

    // Members are built in this order and destroyed in reverse, so the harness outlives the
    // renderer.
    Harness h;
    sdl::OffscreenRenderer out;
    Animator* animator = nullptr;
};

TEST_F(RenderAnimator, PlayingAStateTweensWhatIsDrawn) {
    EXPECT_EQ(seen({0, 0, 0}), rgb(kBackground));
    animator->Play("FadeIn");
    // Halfway through the clip alpha is about 0.5, which gives red near 128 over black; the
    // tolerance of 8 leaves room for frame timing.
    h.runFor(0.5f);
    const Rgb half = seen({0, 0, 0});
    EXPECT_NEAR(half.r, 128, 8);
    EXPECT_EQ(half.g, 0);
    h.runFor(0.6f);
    EXPECT_EQ(seen({0, 0, 0}), (Rgb{255, 0, 0}));

    animator->Play("Slide");
    // No time passes after Play, so the first key must already show.
    EXPECT_EQ(seen({-4, 0, 0}), (Rgb{255, 0, 0}));
    EXPECT_EQ(seen({0, 0, 0}), rgb(kBackground));
    h.runFor(0.5f);
    EXPECT_EQ(seen({0, 0, 0}), (Rgb{255, 0, 0}));
    EXPECT_EQ(seen({-4, 0, 0}), rgb(kBackground));
    // 0.5 + 0.6 s runs past the clip's end, where the last key must hold.
    h.runFor(0.6f);
    EXPECT_EQ(seen({4, 0, 0}), (Rgb{255, 0, 0}));
    EXPECT_EQ(seen({0, 0, 0}), rgb(kBackground));
}

}  // namespace
