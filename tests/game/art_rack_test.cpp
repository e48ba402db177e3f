#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderers.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "game/shot_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"

using namespace engine;

// What a player sees of the balls and the aiming lines on every table, read from frames the
// real scene renders at 1280 x 720.

namespace {

constexpr float kPi = 3.14159265f;

/// Relative luminance of a pixel (0 black to 1 white).
float luminance(std::uint32_t p) {
    auto linear = [](int c) {
        const float v = c / 255.f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(int(p & 255)) + 0.7152f * linear(int(p >> 8 & 255)) +
           0.0722f * linear(int(p >> 16 & 255));
}

float contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

float median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

/// A level's table at rest, rendered offscreen.
struct Frame {
    shot::Table t;
    sdl::SdlFrontend frontend;
    sdl::OffscreenRenderer* out = nullptr;
    float pixelsPerUnit = 0;

    explicit Frame(int level) : t(level) {
        t.h.rt().setRenderer(frontend.makeOffscreenRenderer(t.h.rt()));
        out = dynamic_cast<sdl::OffscreenRenderer*>(t.h.rt().renderer());
        pixelsPerUnit = Camera::main()->pixelsPerUnit();
        render();
    }
    void render() {
        t.h.step();
        if (const char* folder = std::getenv("CUSHION_SCREENSHOTS"))
            frontend.writeScreenshot(
                *out, std::string(folder) + "/level" + std::to_string(t.level) + ".png");
    }
    /// The pixel under a scene point, offset by `dx`, `dy` screen pixels (y up).
    std::uint32_t at(Vec3 world, float dx = 0, float dy = 0) const {
        const Vec2 s = t.h.toScreen(world);
        const int x = std::clamp(int(s.x + dx), 0, out->width() - 1);
        const int y = std::clamp(out->height() - 1 - int(s.y + dy), 0, out->height() - 1);
        return out->pixel(x, y);
    }
    float ballPixels() const { return kBallRadius * pixelsPerUnit; }
};

std::vector<GameObject*> ballsInPlay(const shot::Table& t) {
    std::vector<GameObject*> balls;
    for (const auto& ref : GameManager::Instance().balls)
        if (GameObject* b = ref.get(); b && b->activeInHierarchy()) balls.push_back(b);
    return balls;
}

bool nearAnotherBall(const std::vector<GameObject*>& balls, const GameObject& self, Vec3 p,
                     float reach) {
    for (const GameObject* other : balls)
        if (other != &self && distance(other->transform().position(), p) < reach) return true;
    return false;
}

/// How the ball's outline stands against the cloth right round it: the rim just inside the
/// silhouette against the cloth just outside, away from other balls.
float outlineContrast(const Frame& f, const std::vector<GameObject*>& balls, GameObject& ball) {
    const Vec3 c = ball.transform().position();
    const float r = f.ballPixels();
    std::vector<float> rim, cloth;
    for (int i = 0; i < 36; ++i) {
        const float a = 2 * kPi * float(i) / 36;
        const Vec2 d{std::cos(a), std::sin(a)};
        rim.push_back(luminance(f.at(c, d.x * (r - 1.2f), d.y * (r - 1.2f))));
        const Vec3 outside = c + Vec3{d.x, d.y, 0} * ((r + 4.f) / f.pixelsPerUnit);
        if (!nearAnotherBall(balls, ball, outside, kBallRadius + 3.f / f.pixelsPerUnit))
            cloth.push_back(luminance(f.at(c, d.x * (r + 4.f), d.y * (r + 4.f))));
    }
    return contrast(median(rim), median(cloth));
}

/// The aim line sampled pixel by pixel along its middle, from the cue ball's edge to the
/// ghost ball's: the brightest pixel across the line at each step, and the cloth beside it.
struct AimSamples {
    std::vector<float> core, cloth;
    std::vector<std::vector<float>> across;  ///< profiles across the line, 1 px apart
};
AimSamples aimSamples(const Frame& f) {
    const LineRenderer& line = *f.t.cue().lineRenderer.get();
    const Vec3 from = line.positions.at(0), to = line.positions.at(1);
    const Vec3 along = Vec3{to.x - from.x, to.y - from.y, 0}.normalized();
    const Vec2 side{-along.y, along.x};
    const float length = distance(Vec3{from.x, from.y, 0}, Vec3{to.x, to.y, 0}) * f.pixelsPerUnit;
    const float margin = f.ballPixels() + 3;
    AimSamples s;
    for (float step = margin; step < length - margin; step += 1) {
        const Vec3 p = from + along * (step / f.pixelsPerUnit);
        float brightest = 0;
        std::vector<float> profile;
        for (float o = -4; o <= 4; o += 1) {
            const float l = luminance(f.at(p, side.x * o, side.y * o));
            profile.push_back(l);
            if (std::fabs(o) <= 1.5f) brightest = std::max(brightest, l);
        }
        s.core.push_back(brightest);
        s.across.push_back(profile);
        s.cloth.push_back(luminance(f.at(p, side.x * 7, side.y * 7)));
    }
    return s;
}

/// Local maxima of a profile across the line, counting a plateau once.
int peaks(const std::vector<float>& profile) {
    int n = 0;
    for (size_t i = 1; i + 1 < profile.size(); ++i) {
        if (profile[i] <= profile[i - 1] + 0.01f) continue;
        size_t j = i;
        while (j + 1 < profile.size() && std::fabs(profile[j + 1] - profile[i]) <= 0.01f) ++j;
        if (j + 1 < profile.size() && profile[j + 1] < profile[i] - 0.01f) ++n;
        i = j;
    }
    return n;
}

}  // namespace

TEST(ArtRack, EveryRackedBallShowsItsNumberToTheCameraTurnedALittle) {
    Frame f(1);
    std::vector<Quat> turns;
    for (GameObject* ball : f.t.objectBalls()) {
        // The number sits on the ball's x axis; the camera looks along +z.
        const Vec3 number = ball->transform().rotation() * Vec3{1, 0, 0};
        EXPECT_GT(-number.z, std::cos(26 * kPi / 180)) << "ball " << ball->name;
        turns.push_back(ball->transform().rotation());

        // In the frame: an ivory circle with dark ink in it, in the middle of the ball.
        int ivory = 0, ink = 0;
        const float r = f.ballPixels() * 0.6f;
        const Vec3 c = ball->transform().position();
        for (float dy = -r; dy <= r; dy += 1)
            for (float dx = -r; dx <= r; dx += 1) {
                if (dx * dx + dy * dy > r * r) continue;
                const float l = luminance(f.at(c, dx, dy));
                ivory += l > 0.6f;
                ink += l < 0.12f;
            }
        EXPECT_GE(ivory, 20) << "ball " << ball->name;
        EXPECT_GE(ink, 4) << "ball " << ball->name;
    }
    // No two balls lie the same way.
    for (size_t i = 0; i < turns.size(); ++i)
        for (size_t j = i + 1; j < turns.size(); ++j) EXPECT_FALSE(turns[i] == turns[j]);
}

class ArtContrast : public ::testing::TestWithParam<int> {};

TEST_P(ArtContrast, BallsAndAimingLinesStandOutOnTheCloth) {
    Frame f(GetParam());
    const std::vector<GameObject*> balls = ballsInPlay(f.t);
    float weakest = 100;
    for (GameObject* ball : balls) {
        const float c = outlineContrast(f, balls, *ball);
        weakest = std::min(weakest, c);
        EXPECT_GE(c, 3.f) << "ball " << ball->name << " on level " << GetParam();
    }
    RecordProperty("weakestBall", std::to_string(weakest));

    const AimSamples aim = aimSamples(f);
    ASSERT_GT(aim.core.size(), 5u);
    EXPECT_GE(contrast(median(aim.core), median(aim.cloth)), 3.f) << "the aim line";

    // The struck ball's path line, on open cloth: ball 1 straight ahead of the cue ball.
    GameObject& one = f.t.ball(1);
    f.t.parkAllBut({&one});
    const Vec2 mid = f.t.layout().centre();
    f.t.place(one, {mid.x + 0.4f, mid.y});
    f.t.place(f.t.cueBall(), {mid.x - 1.2f, mid.y});
    f.t.aimAt({mid.x, mid.y});
    f.render();
    const LineRenderer& path = *f.t.cue().lineRenderer3.get();
    ASSERT_TRUE(path.enabled());
    const Vec3 from = path.positions.at(0), to = path.positions.at(1);
    const Vec3 along = Vec3{to.x - from.x, to.y - from.y, 0}.normalized();
    std::vector<float> core, cloth;
    const float length = distance(from, to) * f.pixelsPerUnit;
    for (float step = f.ballPixels() + 3; step < length - 3; step += 1) {
        const Vec3 p = from + along * (step / f.pixelsPerUnit);
        core.push_back(luminance(f.at(p)));
        cloth.push_back(luminance(f.at(p, -along.y * 7, along.x * 7)));
    }
    ASSERT_GT(core.size(), 20u);
    EXPECT_GE(contrast(median(core), median(cloth)), 3.f) << "the path line";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ArtContrast, ::testing::Range(1, 20),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

class ArtAimLine : public ::testing::TestWithParam<float> {};

TEST_P(ArtAimLine, IsOnePieceWithoutNotchesOrDoubledEdges) {
    Frame f(1);
    f.t.parkAllBut({});
    f.t.aimAngle(GetParam());
    f.render();
    const AimSamples aim = aimSamples(f);
    ASSERT_GT(aim.core.size(), 100u);
    const float typical = median(aim.core);
    const float cloth = median(aim.cloth);
    // Every pixel step along the line is as bright as the line: no notch lets the cloth in.
    const float darkest = *std::min_element(aim.core.begin(), aim.core.end());
    EXPECT_GE(contrast(darkest, cloth), 0.8f * contrast(typical, cloth))
        << "darkest " << darkest << " typical " << typical << " cloth " << cloth;
    // Across the line the light rises to one crest and falls: a single edge on each side.
    int doubled = 0;
    for (const auto& profile : aim.across) doubled += peaks(profile) != 1;
    EXPECT_EQ(doubled, 0) << "of " << aim.across.size() << " profiles";
}

INSTANTIATE_TEST_SUITE_P(Angles, ArtAimLine, ::testing::Values(0.f, 12.f, 27.f, 340.f),
                         [](const auto& info) { return "deg" + std::to_string(int(info.param)); });
