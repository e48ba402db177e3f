#include "scenes/art/balls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/PictureCache.h"
#include "scenes/art/Canvas.h"
#include "scenes/art/digits.h"
#include "scenes/art/shapes.h"

namespace art {
namespace {

using engine::Vec3;

constexpr Rgba kIvory{0.97f, 0.96f, 0.92f, 1.f};
constexpr Rgba kInk{0.07f, 0.07f, 0.08f, 1.f};
constexpr Rgba kDotRed{0.82f, 0.1f, 0.1f, 1.f};

/// Half the height of a stripe's band, as a latitude. The colour-blind set's band is narrower,
/// so that a stripe shows more white than a solid on any ball turned toward the camera.
constexpr float kStripeHalfAngle = 0.56f;
constexpr float kColourBlindStripeHalfAngle = 0.45f;
/// Angular radius of the number circle (half the ball across, as on a real ball, so that the
/// number reads on a ball 30 pixels across) and of the cue ball's dots.
constexpr float kNumberCircleAngle = 0.5f;
constexpr float kDotAngle = 0.12f;
/// Tangent-plane size of one font unit on the number circle.
constexpr float kGlyphScale = 0.47f;

/// The light rim of the highlight: where it starts and where it is full, as fractions of the
/// radius, and how much of the ball's colour it covers.
constexpr float kRimStart = 0.8f, kRimFull = 0.9f;
constexpr float kRimAlpha = 0.9f;

/// The path line's colour is at least this bright (relative luminance, 0 to 1).
constexpr float kPathLineLuminance = 0.8f;

float linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float luminance(const Rgba& c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float angleBetween(const Vec3& a, const Vec3& b) {
    return std::acos(engine::clampf(engine::dot(a, b), -1.f, 1.f));
}

/// The number circle at longitude `centreLon`: blends the circle and the digits into `c`.
Rgba withNumber(Rgba c, int number, const Vec3& d, float centreLon, float pixelAngle) {
    const Vec3 centre(std::cos(centreLon), 0.f, std::sin(centreLon));
    const float reach = kNumberCircleAngle + pixelAngle;
    // Most of the ball lies well away from the circle: as cos a >= 1 - a^2 / 2, a dot product
    // below that bound (a little past the reach) is surely farther, without an arc cosine.
    const float past = reach + 0.01f;
    if (engine::dot(d, centre) < 1.f - past * past / 2.f) return c;
    const float fromCentre = angleBetween(d, centre);
    if (fromCentre > reach) return c;
    c = mix(c, kIvory, coverage(fromCentre - kNumberCircleAngle, pixelAngle));

    // Orthographic view of the cap from outside: right is the direction of growing
    // longitude, up is +y, which keeps the digits round and unmirrored on the sphere.
    const Vec3 right(-std::sin(centreLon), 0.f, std::cos(centreLon));
    const Vec2 glyph(engine::dot(d, right) / kGlyphScale, d.y / kGlyphScale);
    const float ink = numberDistance(number, glyph) * kGlyphScale;
    return mix(c, kInk, coverage(ink, pixelAngle));
}

Rgba surfaceColour(int number, BallSet set, const Vec3& d, float latitude, float pixelAngle) {
    const Rgba colour = rgba(ballColor(number, set));
    if (number == 0) {
        Rgba c = kIvory;
        const Vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vec3& axis : axes)
            c = mix(c, kDotRed, coverage(angleBetween(d, axis) - kDotAngle, pixelAngle));
        return c;
    }
    Rgba c = colour;
    if (number >= 9) {
        const float halfAngle =
            set == BallSet::colourBlind ? kColourBlindStripeHalfAngle : kStripeHalfAngle;
        const float band = std::abs(latitude) - halfAngle;
        c = mix(kIvory, colour, coverage(band, pixelAngle));
    }
    c = withNumber(c, number, d, 0.f, pixelAngle);
    return withNumber(c, number, d, kPi, pixelAngle);
}

/// Colours that stay apart for deuteranopes and protanopes as well as for everyone else. Such
/// a player keeps lightness and blue against yellow, so the seven colours are spread over
/// those two: on the yellow side a lemon 1, a deep amber 5, a coral 3 between them and a dark
/// brown 7; on the blue side a light cerulean 6, a vivid violet 4 and a deep navy 2; none of
/// them a grey, which would pass for the 8's sheen or for the white of a stripe.
constexpr engine::Color kColourBlindColours[] = {
    engine::Color::rgb255(255, 244, 42), engine::Color::rgb255(21, 59, 139),
    engine::Color::rgb255(250, 120, 95), engine::Color::rgb255(110, 13, 231),
    engine::Color::rgb255(205, 108, 0),  engine::Color::rgb255(20, 175, 225),
    engine::Color::rgb255(85, 45, 5),    engine::Color::rgb255(20, 20, 24)};

/// The standard set: 1 yellow, 2 blue, 3 red, 4 purple, 5 orange, 6 green, 7 maroon, 8 black.
constexpr engine::Color kStandardColours[] = {
    engine::Color::rgb255(250, 196, 24), engine::Color::rgb255(22, 62, 178),
    engine::Color::rgb255(214, 32, 30),  engine::Color::rgb255(96, 38, 150),
    engine::Color::rgb255(246, 116, 20), engine::Color::rgb255(14, 128, 66),
    engine::Color::rgb255(128, 26, 28),  engine::Color::rgb255(20, 20, 24)};

}  // namespace

engine::Color ballColor(int number, BallSet set) {
    // A stripe wears the colour of the solid eight below it; the cue ball is ivory.
    if (number >= 9 && number <= 15) number -= 8;
    if (number < 1 || number > 8) return toColor(kIvory);
    return (set == BallSet::colourBlind ? kColourBlindColours : kStandardColours)[number - 1];
}

engine::Color pathLineColor(int number) {
    const Rgba colour = rgba(ballColor(number));
    const Rgba white{1, 1, 1, 1};
    float toWhite = 0;
    while (toWhite < 1 && luminance(mix(colour, white, toWhite)) < kPathLineLuminance)
        toWhite += 0.01f;
    return toColor(mix(colour, white, std::min(toWhite, 1.f)));
}

engine::Quat numberTowardViewer(float rollDegrees, float tipDegrees, float tipTowardDegrees) {
    using engine::Quat;
    // A quarter turn about y brings the number from +x round to -z, the side the camera sees.
    const Quat facing = Quat::angleAxis(90, {0, 1, 0});
    const float toward = tipTowardDegrees * kPi / 180.f;
    const Vec3 tipAxis(-std::sin(toward), std::cos(toward), 0);
    return Quat::angleAxis(tipDegrees, tipAxis) * Quat::angleAxis(rollDegrees, {0, 0, 1}) * facing;
}

std::shared_ptr<engine::Texture> ballTexture(int number, BallSet set, int width) {
    return engine::PictureCache::picture(
        engine::PictureCache::key("ballTexture", number, int(set), width), [&] {
            if (number < 0 || number > 15) number = 0;
            width = std::clamp(width, 8, kBallTextureWidth);
            const int height = width / 2;
            Canvas canvas(width, height);
            const float pixelAngle = kPi / height;
            engine::inBands(0, height, width, [&](int from, int to) {
                for (int y = from; y < to; ++y) {
                    const float latitude = kPi / 2.f - kPi * (y + 0.5f) / height;
                    for (int x = 0; x < width; ++x) {
                        const float longitude = 2.f * kPi * (x + 0.5f) / width - kPi;
                        const Vec3 d(std::cos(latitude) * std::cos(longitude), std::sin(latitude),
                                     std::cos(latitude) * std::sin(longitude));
                        canvas.at(x, y) = surfaceColour(number, set, d, latitude, pixelAngle);
                    }
                }
            });
            const char* prefix = set == BallSet::colourBlind ? "colourBlindBall" : "ball";
            return canvas.toTexture(prefix + std::to_string(number));
        });
}

std::shared_ptr<engine::Texture> ballShadow() {
    return engine::PictureCache::picture("ballShadow", [&] {
        constexpr int kSize = 128;
        Canvas canvas(kSize, kSize);
        const Vec2 centre(kSize / 2.f, kSize / 2.f);
        canvas.paint([&](Vec2 p) {
            const float r = length(p - centre) / (kSize / 2.f);
            const float falloff = 1.f - smoothstep(0.15f, 1.f, r);
            return Rgba{0.f, 0.f, 0.f, 0.62f * falloff * falloff};
        });
        return canvas.toTexture("ballShadow", kSize);
    });
}

std::shared_ptr<engine::Texture> ballHighlight() {
    return engine::PictureCache::picture("ballHighlight", [&] {
        constexpr int kSize = 256;
        const float radius = kSize / 2.f;
        const Vec2 centre(radius, radius);
        const Vec3 light = Vec3(-0.42f, 0.5f, 0.76f).normalized();
        Canvas canvas(kSize, kSize);
        canvas.paint([&](Vec2 p) {
            const Vec2 q = (p - centre) * (1.f / radius);
            const float edge = coverage(length(p - centre) - radius + 0.5f);
            const float r2 = std::min(dot(q, q), 1.f);
            const Vec3 normal(q.x, -q.y, std::sqrt(1.f - r2));
            const float lit = std::max(engine::dot(normal, light), 0.f);
            // Shade falls off away from the light and deepens toward the silhouette, where the
            // light rim takes over.
            const float shade =
                0.5f * std::pow(1.f - lit, 1.6f) + 0.28f * smoothstep(0.5f, 0.8f, r2);
            return Rgba{0.f, 0.f, 0.f, engine::clampf(shade, 0.f, 0.72f) * edge};
        });
        canvas.paint([&](Vec2 p) {
            const Vec2 q = (p - centre) * (1.f / radius);
            const float edge = coverage(length(p - centre) - radius + 0.5f);
            const float spot =
                std::exp(-dot(q - Vec2(-0.36f, -0.4f), q - Vec2(-0.36f, -0.4f)) / 0.018f);
            const float sheen =
                0.35f * std::exp(-dot(q - Vec2(-0.3f, -0.34f), q - Vec2(-0.3f, -0.34f)) / 0.09f);
            const float bounce = 0.14f * smoothstep(0.55f, 0.95f, length(q)) *
                                 clamp01(dot(q, Vec2(0.7f, 0.7f)) * 1.5f);
            return Rgba{1.f, 1.f, 1.f, clamp01(spot * 0.95f + sheen + bounce) * edge};
        });
        canvas.paint([&](Vec2 p) {
            const float r = length(p - centre) / radius;
            const float edge = coverage(length(p - centre) - radius + 0.5f);
            return withAlpha(kIvory, kRimAlpha * smoothstep(kRimStart, kRimFull, r) * edge);
        });
        return canvas.toTexture("ballHighlight", kSize);
    });
}

std::shared_ptr<engine::Texture> spinBallIcon() {
    return engine::PictureCache::picture("spinBallIcon", [&] {
        constexpr int kSize = 512;
        const float radius = kSize / 2.f - 2.f;
        const Vec2 centre(kSize / 2.f, kSize / 2.f);
        const Vec3 light = Vec3(-0.4f, 0.5f, 0.77f).normalized();
        Canvas canvas(kSize, kSize);
        canvas.paint([&](Vec2 p) {
            const Vec2 q = (p - centre) * (1.f / radius);
            const float r2 = std::min(dot(q, q), 1.f);
            const Vec3 normal(q.x, -q.y, std::sqrt(1.f - r2));
            const float lit = std::max(engine::dot(normal, light), 0.f);
            Rgba c = scaled(kIvory, 0.62f + 0.4f * lit);
            c = mix(
                c, Rgba{1, 1, 1, 1},
                0.9f * std::exp(-dot(q - Vec2(-0.34f, -0.38f), q - Vec2(-0.34f, -0.38f)) / 0.02f));
            c = mix(c, Rgba{0.55f, 0.56f, 0.6f, 1}, 0.5f * smoothstep(0.86f, 1.f, r2));
            c.a = coverage(length(p - centre) - radius);
            return c;
        });
        // Cross-hairs and the half-radius ring, grey so the red spin marker stands out on them.
        const Rgba lineGrey{0.35f, 0.37f, 0.42f, 0.85f};
        canvas.paint([&](Vec2 p) {
            const Vec2 q = p - centre;
            const float inside = coverage(length(q) - radius * 0.93f);
            const float lines = std::min(std::abs(q.x), std::abs(q.y)) - 1.6f;
            const float ring = ringDistance(p, centre, radius * 0.5f, 1.6f);
            const float outerRing = ringDistance(p, centre, radius * 0.93f, 1.2f);
            const float ink =
                std::max(coverage(std::min(lines, ring)) * inside, coverage(outerRing) * 0.6f);
            return withAlpha(lineGrey, lineGrey.a * ink);
        });
        return canvas.toTexture("spinBallIcon", kSize);
    });
}

}  // namespace art
