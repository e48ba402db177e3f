#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/art_pixels.h"
#include "game/frontend_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "scenes/TableObjects.h"
#include "scenes/art/balls.h"
#include "scenes/menuWidgets.h"

// The colour-blind ball set: chosen in the settings, kept in the saved progress, painted on
// the rack of the next match, and still telling all fifteen balls apart in a rendered rack
// seen as a deuteranope or a protanope sees it.

using namespace engine;
using namespace frontend_support;
using testing_support::Harness;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kObjectBalls = 15;

class ArtColourBlind : public SavedStoreTest {
protected:
    /// Writes "colourblind" to the store before the game starts on it.
    void seed(int colourBlind) {
        Runtime seeding(config);
        PlayerPrefs::SetInt("colourblind", colourBlind);
    }

    /// Level 1 as a player opens it from the level map.
    static void playLevelOne(Harness& h) {
        click(h, "PlayButton");
        click(h, "Level1");
        ASSERT_TRUE(h.runUntil([] { return SceneManager::activeScene() == "GameScene"; }, 5.f));
        h.runFor(0.6f);
    }
};

struct ChoiceCase {
    const char* name;
    int savedBefore;  ///< "colourblind" in the store at launch
    const char* shownBefore;
    const char* clicked;
    int savedAfter;
};

class ArtColourBlindChoice : public ArtColourBlind,
                             public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ArtColourBlindChoice, IsSavedAndOutlivesTheRun) {
    const ChoiceCase& c = GetParam();
    seed(c.savedBefore);
    {
        auto h = launch();
        click(*h, "SettingsButton");
        EXPECT_TRUE(shownChosen(c.shownBefore)) << "the settings show the saved choice";
        click(*h, c.clicked);
        EXPECT_EQ(PlayerPrefs::GetInt("colourblind", -1), c.savedAfter);
        EXPECT_TRUE(shownChosen(c.clicked));
    }
    auto h = launch();
    EXPECT_EQ(PlayerPrefs::GetInt("colourblind", -1), c.savedAfter) << "on disk for the next run";
    click(*h, "SettingsButton");
    EXPECT_TRUE(shownChosen(c.clicked)) << "and shown as chosen after the restart";
}

INSTANTIATE_TEST_SUITE_P(
    BothWays, ArtColourBlindChoice,
    ::testing::Values(ChoiceCase{"On", 0, "BallsStandardChoice", "BallsColourBlindChoice", 1},
                      ChoiceCase{"Off", 1, "BallsColourBlindChoice", "BallsStandardChoice", 0}),
    [](const auto& info) { return std::string(info.param.name); });

/// Largest channel difference between two colours, 0 to 255.
int channelDistance(const art_pixels::Rgba8& p, const Color& c) {
    return art_pixels::distance(p, c);
}

/// The texel of a ball's picture at a longitude and latitude (radians).
art_pixels::Rgba8 texel(const Texture& t, float longitude, float latitude) {
    int x = int(std::floor((longitude + kPi) / (2 * kPi) * t.width));
    x = ((x % t.width) + t.width) % t.width;
    const int y =
        std::clamp(int(std::floor((kPi / 2 - latitude) / kPi * t.height)), 0, t.height - 1);
    return art_pixels::read(t, x, y);
}

/// A ball's picture, painted whole (a match paints it when first drawn, at the size shown).
const Texture& pictureOf(const GameObject& ball) {
    Texture& picture = *ball.GetComponent<MeshRenderer>()->material->mainTexture;
    picture.ensurePainted();
    return picture;
}

class ArtColourBlindRack : public ArtColourBlind,
                           public ::testing::WithParamInterface<art::BallSet> {};

TEST_P(ArtColourBlindRack, TheRackIsPaintedInTheSavedSet) {
    const art::BallSet set = GetParam();
    const art::BallSet other =
        set == art::BallSet::colourBlind ? art::BallSet::standard : art::BallSet::colourBlind;
    seed(set == art::BallSet::colourBlind ? 1 : 0);
    auto h = launch();
    playLevelOne(*h);
    const auto& balls = GameManager::Instance().balls;
    ASSERT_EQ(balls.size(), size_t(kObjectBalls + 1));
    for (size_t i = 1; i < balls.size(); ++i) {
        const GameObject& ball = *balls[i].get();
        const int number = std::stoi(ball.name);
        // Beside the number, on the equator: the body of a solid, the band of a stripe.
        const auto body = texel(pictureOf(ball), kPi / 2, 0.f);
        EXPECT_LE(channelDistance(body, art::ballColor(number, set)), 12) << "ball " << number;
        if (!(art::ballColor(number, set) == art::ballColor(number, other))) {
            EXPECT_GT(channelDistance(body, art::ballColor(number, other)), 12)
                << "ball " << number;
        }
    }
    EXPECT_EQ(pictureOf(*balls[0].get()).pixels, art::ballTexture(0)->pixels)
        << "the cue ball looks the same in both sets";
}

INSTANTIATE_TEST_SUITE_P(BothSets, ArtColourBlindRack,
                         ::testing::Values(art::BallSet::standard, art::BallSet::colourBlind),
                         [](const auto& info) {
                             return info.param == art::BallSet::colourBlind ? "ColourBlind"
                                                                            : "Standard";
                         });

// What a dichromat sees: the full-severity matrices of Machado, Oliveira and Fernandes
// (2009), applied to linear RGB, then compared in CIELAB.

using Matrix = std::array<std::array<float, 3>, 3>;

struct Deficiency {
    const char* name;
    Matrix matrix;
};

constexpr Deficiency kDeuteranopia{"Deuteranopia",
                                   {{{0.367322f, 0.860646f, -0.227968f},
                                     {0.280085f, 0.672501f, 0.047413f},
                                     {-0.011820f, 0.042940f, 0.968881f}}}};
constexpr Deficiency kProtanopia{"Protanopia",
                                 {{{0.152286f, 1.052583f, -0.204868f},
                                   {0.114503f, 0.786281f, 0.099216f},
                                   {-0.003882f, -0.048116f, 1.051998f}}}};

struct Lab {
    float l, a, b;
};

float distance(const Lab& p, const Lab& q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
}

float toLinear(int channel) {
    const float v = float(channel) / 255.f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

/// A pixel (0xAABBGGRR) as the deficiency shows it, in CIELAB (D65).
Lab simulated(std::uint32_t pixel, const Matrix& m) {
    const float in[3] = {toLinear(int(pixel & 255)), toLinear(int(pixel >> 8 & 255)),
                         toLinear(int(pixel >> 16 & 255))};
    float rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.f, 1.f);
    const float x = (0.4124f * rgb[0] + 0.3576f * rgb[1] + 0.1805f * rgb[2]) / 0.95047f;
    const float y = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
    const float z = (0.0193f * rgb[0] + 0.1192f * rgb[1] + 0.9505f * rgb[2]) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; };
    return {116.f * f(y) - 16.f, 500.f * (f(x) - f(y)), 200.f * (f(y) - f(z))};
}

float median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

/// Pixels this dark are the ink of the number, not the ball's colour.
constexpr float kInkLightness = 12.f;

/// The median colour of a ball's coloured pixels, its ink left out unless the ball is as
/// dark as the ink (the 8).
Lab bodyColour(const std::vector<Lab>& pixels) {
    std::vector<float> l, a, b;
    for (bool skipInk : {true, false}) {
        for (const Lab& p : pixels)
            if (!skipInk || p.l >= kInkLightness) {
                l.push_back(p.l);
                a.push_back(p.a);
                b.push_back(p.b);
            }
        if (l.size() * 4 >= pixels.size()) break;
        l.clear(), a.clear(), b.clear();
    }
    return {median(l), median(a), median(b)};
}

/// One rendered ball as a dichromat sees it: the median colour of its coloured part (the
/// body or band, not the thin ink of its number), and how
/// much of it is the ivory of the cue ball (the stripe's caps and the number circle).
struct Seen {
    int number;
    Lab colour;
    float ivory;
};

/// Two balls look different when their colours are this far apart in CIELAB (a difference
/// read at a glance on a ball 30 pixels across, several times the just-noticeable one)...
constexpr float kColourApart = 15.f;
/// ...or when one shows this much more ivory than the other (a stripe against a solid).
constexpr float kPatternApart = 0.12f;
/// A pixel within this CIELAB distance of the cue ball's pixel at the same place counts as
/// ivory; comparing with the cue ball takes the shading and light of every ball into account.
constexpr float kIvoryMatch = 12.f;
/// Pixels are read this far from the ball's centre, inside the light rim every ball shares.
constexpr float kReadRadius = 0.76f;

/// Level 1's rack rendered at 1280 x 720 with the saved ball set, the cue aimed up the table
/// so that neither the stick nor the aiming lines cross the rack.
class RenderedRack {
public:
    explicit RenderedRack(Harness& h) : h_(h) {
        h.rt().setRenderer(frontend_.makeOffscreenRenderer(h.rt()));
        out_ = dynamic_cast<sdl::OffscreenRenderer*>(h.rt().renderer());
        auto* cue = GameManager::Instance().whiteBall->GetComponent<CueController>();
        cue->cue->transform().setRotation(Quat::euler(0, 0, 90));
        h.step(3);
        ballPixels_ = kBallRadius * Camera::main()->pixelsPerUnit();
    }

    void save(const std::string& name) {
        if (const char* folder = std::getenv("CUSHION_SCREENSHOTS"))
            frontend_.writeScreenshot(*out_, std::string(folder) + "/" + name + ".png");
    }

    std::vector<Seen> seen(const Matrix& m) const {
        const auto& balls = GameManager::Instance().balls;
        const Vec3 cueBall = balls[0]->transform().position();
        std::vector<Seen> out;
        for (size_t i = 1; i < balls.size(); ++i) {
            const Vec3 centre = balls[i]->transform().position();
            std::vector<Lab> coloured;
            int ivory = 0, all = 0;
            const float r = ballPixels_ * kReadRadius;
            for (float dy = -r; dy <= r; dy += 1)
                for (float dx = -r; dx <= r; dx += 1) {
                    if (dx * dx + dy * dy > r * r) continue;
                    const Lab p = simulated(at(centre, dx, dy), m);
                    ++all;
                    if (distance(p, simulated(at(cueBall, dx, dy), m)) < kIvoryMatch) {
                        ++ivory;
                        continue;
                    }
                    coloured.push_back(p);
                }
            out.push_back({std::stoi(balls[i]->name), bodyColour(coloured),
                           float(ivory) / float(std::max(all, 1))});
        }
        return out;
    }

private:
    std::uint32_t at(Vec3 world, float dx, float dy) const {
        const Vec2 s = h_.toScreen(world);
        const int x = std::clamp(int(s.x + dx), 0, out_->width() - 1);
        const int y = std::clamp(out_->height() - 1 - int(s.y + dy), 0, out_->height() - 1);
        return out_->pixel(x, y);
    }

    Harness& h_;
    sdl::SdlFrontend frontend_;
    sdl::OffscreenRenderer* out_ = nullptr;
    float ballPixels_ = 0;
};

/// The pairs of balls a player with the deficiency cannot tell apart, as "3/6 (dE 12.1)".
std::vector<std::string> confusablePairs(const std::vector<Seen>& balls) {
    std::vector<std::string> pairs;
    for (size_t i = 0; i < balls.size(); ++i)
        for (size_t j = i + 1; j < balls.size(); ++j) {
            const float colour = distance(balls[i].colour, balls[j].colour);
            const float pattern = std::fabs(balls[i].ivory - balls[j].ivory);
            if (colour >= kColourApart || pattern >= kPatternApart) continue;
            const int lo = std::min(balls[i].number, balls[j].number);
            const int hi = std::max(balls[i].number, balls[j].number);
            char text[48];
            std::snprintf(text, sizeof text, "%d/%d (dE %.1f)", lo, hi, colour);
            pairs.emplace_back(text);
        }
    return pairs;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

class ArtColourBlindSight : public ArtColourBlind,
                            public ::testing::WithParamInterface<Deficiency> {};

TEST_P(ArtColourBlindSight, TheColourBlindSetLeavesNoLookAlikes) {
    const Deficiency& kind = GetParam();
    std::vector<std::string> confused[2];
    for (int colourBlind : {0, 1}) {
        // Both sets on the same rack, lying the same way whichever tests ran before.
        Random::seed(1225);
        seed(colourBlind);
        auto h = launch();
        playLevelOne(*h);
        RenderedRack rack(*h);
        rack.save(std::string(colourBlind ? "colourblind" : "standard") + "-rack");
        const std::vector<Seen> balls = rack.seen(kind.matrix);
        ASSERT_EQ(balls.size(), size_t(kObjectBalls));
        confused[colourBlind] = confusablePairs(balls);
    }
    RecordProperty("standardConfusable", int(confused[0].size()));
    RecordProperty("colourBlindConfusable", int(confused[1].size()));
    std::printf("%s: standard set %zu confusable pairs [%s]; colour-blind set %zu [%s]\n",
                kind.name, confused[0].size(), joined(confused[0]).c_str(), confused[1].size(),
                joined(confused[1]).c_str());
    EXPECT_FALSE(confused[0].empty()) << "the simulation finds the standard set's look-alikes";
    EXPECT_TRUE(confused[1].empty())
        << "the colour-blind set's look-alikes: " << joined(confused[1]);
}

INSTANTIATE_TEST_SUITE_P(RedGreen, ArtColourBlindSight,
                         ::testing::Values(kDeuteranopia, kProtanopia),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
