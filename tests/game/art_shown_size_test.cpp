/*
 * Checks that pictures are painted at the size they are drawn and that sounds can be made on a
 * worker thread. A lone texture is first drawn at a series of widths; then a whole match is
 * rendered offscreen, before and after its screen grows, and texel counts are compared with the
 * pixels covered. The sound tests play clips through audio sources and compare the samples with
 * what the makers return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "game/shot_support.h"
#include "scenes/Tables.h"
#include "scenes/art/sounds.h"

using engine::Texture;

namespace {

// Pictures painted at the size they are shown ----------------------------------------------

TEST(ArtShownSize, APictureIsPaintedAgainOnlyWhenShownMuchLarger) {
    std::vector<float> asked;
    // The painter is told the size to paint and must fill in width, height and pixels itself; the
    // 400 by 200 given here is the full size. Each call is logged in asked, so its length counts
    // the paintings.
    auto picture = Texture::atShownSize("square", 400, 200, [&](Texture& t, float w, float h) {
        asked.push_back(w);
        t.width = int(std::ceil(w));
        t.height = int(std::ceil(h));
        t.pixels.assign(size_t(t.width) * t.height, 0xff0000ffu);
    });
    EXPECT_TRUE(picture->pixels.empty()) << "painted before it was drawn";
    struct Draw {
        float width;
        int paintedWidth;  ///< the picture's width after the draw
        size_t paints;     ///< paints so far
    };
    // Its shape is kept when the draw gives no height; it never grows past its full size.
    for (const Draw d : {Draw{100, 100, 1}, Draw{60, 100, 1}, Draw{109, 100, 1}, Draw{150, 150, 2},
                         Draw{1000, 400, 3}, Draw{2000, 400, 3}}) {
        // Only a clearly larger draw repaints: 60 and 109 reuse the picture 100 wide, 150 repaints
        // at 150, 1000 is cut to the full 400, and 2000 finds that size already reached.
        picture->ensurePainted(d.width);
        EXPECT_EQ(picture->width, d.paintedWidth) << "drawn " << d.width << " wide";
        EXPECT_EQ(picture->height, d.paintedWidth / 2) << "drawn " << d.width << " wide";
        EXPECT_EQ(asked.size(), d.paints) << "drawn " << d.width << " wide";
        EXPECT_EQ(picture->pixels.size(), size_t(picture->width) * picture->height);
    }
    EXPECT_EQ(picture->version, 2u) << "every painting after the first is a new picture";
}

// Number 0 means the cue ball. The result is a borrowed pointer, null when the mesh, its material
// or the texture is missing, and the texture can be repainted behind it.
const Texture* ballPicture(shot::Table& t, int number) {
    auto* mesh = (number == 0 ? t.cueBall() : t.ball(number)).GetComponent<engine::MeshRenderer>();
    return mesh && mesh->material ? mesh->material->mainTexture.get() : nullptr;
}

const engine::SpriteRenderer* tableSprite(engine::Runtime& rt) {
    for (const auto& o : rt.objects())
        if (auto* s = o->GetComponent<engine::SpriteRenderer>();
            s && s->sprite && s->sprite->name == "table" && o->activeInHierarchy())
            return s;
    return nullptr;
}

struct Screen {
    int width, height;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class ArtShownSizeMatch : public testing::TestWithParam<Screen> {};

/// Balls get as many texels round their equator as pixels show it, at most twice that; the
/// table a texel for each pixel it covers. Both are painted again when the screen grows.
/// (The pictures are kept for the run: each case needs a process of its own, as ctest
/// gives it.)
TEST_P(ArtShownSizeMatch, BallsAndTheTableArePaintedAtTheSizeTheScreenShows) {
    shot::Table t(1);
    engine::sdl::SdlFrontend frontend;
    t.h.rt().setRenderer(frontend.makeOffscreenRenderer(t.h.rt()));
    auto check = [&](const char* when) {
        // Frames must run before measuring: drawing is what triggers a repaint, and the camera's
        // scale is read after them.
        t.h.step(2);
        const float ppu = engine::Camera::main()->pixelsPerUnit();
        // The equator's length in screen pixels: with 50 pixels per unit and a radius of 0.3 it
        // would be about 94.
        const float round = 2 * 3.14159265f * kBallRadius * ppu;
        for (int number : {0, 1, 9, 15}) {
            const Texture* ball = ballPicture(t, number);
            ASSERT_NE(ball, nullptr) << number;
            // The 1.1 allows for a picture that is slightly too small being kept instead of
            // repainted, as with 109 drawn from 100 in the first test.
            EXPECT_GE(ball->width, round / 1.1f) << when << ": ball " << number;
            EXPECT_LT(ball->width, 2 * round) << when << ": ball " << number;
            EXPECT_EQ(ball->height * 2, ball->width) << when << ": ball " << number;
        }
        const engine::SpriteRenderer* table = tableSprite(t.h.rt());
        ASSERT_NE(table, nullptr);
        // Never finer than the full picture, which a large screen stretches as before.
        const engine::Vec3 scale = table->transform().lossyScale();
        const Texture& picture = *table->sprite;
        EXPECT_NEAR(picture.width,
                    std::min(table->size.x * scale.x * ppu, float(picture.fullWidth)), 1.f)
            << when;
        EXPECT_NEAR(picture.height,
                    std::min(table->size.y * scale.y * ppu, float(picture.fullHeight)), 1.f)
            << when;
    };
    check("at 1280x720");
    const Texture* before = ballPicture(t, 0);
    // Copied as numbers because a repaint changes the width of the same texture object.
    const int ballWidth = before->width, tableWidth = tableSprite(t.h.rt())->sprite->width;
    t.h.rt().setScreenSize(GetParam().width, GetParam().height);
    check("grown");
    EXPECT_GT(tableSprite(t.h.rt())->sprite->width, tableWidth * 1.1f) << "not painted again";
    // Equality is allowed: a ball may already have had up to twice the texels needed, enough for
    // the larger screen.
    EXPECT_GE(ballPicture(t, 0)->width, ballWidth);
}

INSTANTIATE_TEST_SUITE_P(Screens, ArtShownSizeMatch,
                         testing::Values(Screen{1920, 1080}, Screen{2340, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Sounds made on a worker thread ------------------------------------------------------------

TEST(ArtSoundsLater, AClipMadeOnAWorkerIsWholeWhenFirstPlayed) {
    testing_support::Harness h;
    std::thread::id maker;
    auto clip = engine::AudioClip::later("tone", 8000, [&maker] {
        // Runs on the worker and writes through a reference, so maker is read further down only
        // after the samples are complete.
        maker = std::this_thread::get_id();
        return std::vector<short>(800, 1000);
    });
    EXPECT_EQ(clip->name, "tone");
    EXPECT_EQ(clip->sampleRate, 8000);
    auto& source = engine::GameObject::Create("Speaker").AddComponent<engine::AudioSource>();
    source.clip = clip;
    source.Play();
    EXPECT_EQ(clip->samples, std::vector<short>(800, 1000));
    EXPECT_NE(maker, std::this_thread::get_id()) << "made on the main thread";
    EXPECT_TRUE(source.isPlaying());
}

TEST(ArtSoundsLater, TheMatchPlaysTheSynthesizedSounds) {
    shot::Table t(1);
    const std::map<std::string, std::shared_ptr<engine::AudioClip> (*)()> made{
        {"ballClick", art::ballClick},
        {"cushionThump", art::cushionThump},
        {"pocketDrop", art::pocketDrop},
        {"tubeRoll", art::tubeRoll},
        {"cueStrike", art::cueStrike}};
    int played = 0;
    for (engine::AudioSource* s : t.cueBall().GetComponents<engine::AudioSource>()) {
        ASSERT_NE(s->clip, nullptr);
        auto it = made.find(s->clip->name);
        if (it == made.end()) continue;
        s->Play();
        // The maker is called again and contents are compared, so it does not matter whether both
        // share one clip.
        EXPECT_EQ(s->clip->samples, it->second()->samples) << s->clip->name;
        s->Stop();
        ++played;
    }
    EXPECT_EQ(played, 5) << "the cue ball's sounds";
}

}  // namespace
