#include "scenes/art/cues.h"

#include <cmath>
#include <string>

#include "engine/render/PictureCache.h"
#include "scenes/art/Canvas.h"
#include "scenes/art/noise.h"
#include "scenes/art/shapes.h"

namespace art {
namespace {

enum class WrapKind { Linen, Leather, Stripes };
enum class SleeveKind { Plain, Diamonds, Rings };

struct CueStyle {
    Rgba forearm;
    Rgba point;
    Rgba veneer;
    int points;  ///< around the whole cue; 0 for a plain forearm
    bool tigerStripes;
    WrapKind wrapKind;
    Rgba wrap;
    Rgba wrapAccent;
    SleeveKind sleeveKind;
    Rgba sleeve;
    Rgba ring;
    Rgba inlay;
};

constexpr Rgba kIvory{0.95f, 0.93f, 0.86f, 1.f};
constexpr Rgba kBlack{0.07f, 0.07f, 0.08f, 1.f};
constexpr Rgba kBrass{0.86f, 0.68f, 0.3f, 1.f};
constexpr Rgba kSilver{0.8f, 0.82f, 0.86f, 1.f};
constexpr Rgba kGold{0.95f, 0.74f, 0.22f, 1.f};
constexpr Rgba kMaple{0.94f, 0.84f, 0.64f, 1.f};
constexpr Rgba kChalk{0.22f, 0.44f, 0.82f, 1.f};

const CueStyle kStyles[] = {
    // Club: walnut with maple points, black linen, brass.
    {{0.36f, 0.2f, 0.1f, 1},
     kMaple,
     kBlack,
     4,
     false,
     WrapKind::Linen,
     {0.12f, 0.12f, 0.13f, 1},
     {0.2f, 0.2f, 0.22f, 1},
     SleeveKind::Plain,
     {0.36f, 0.2f, 0.1f, 1},
     kBrass,
     kMaple},
    // Ebony: black with ivory points on red veneers, grey linen, ivory diamonds.
    {{0.08f, 0.08f, 0.09f, 1},
     kIvory,
     {0.75f, 0.08f, 0.08f, 1},
     4,
     false,
     WrapKind::Linen,
     {0.78f, 0.78f, 0.8f, 1},
     {0.6f, 0.6f, 0.64f, 1},
     SleeveKind::Diamonds,
     {0.08f, 0.08f, 0.09f, 1},
     kSilver,
     kIvory},
    // Crimson: red lacquer, black points, black leather, black rings.
    {{0.68f, 0.06f, 0.07f, 1},
     kBlack,
     kSilver,
     4,
     false,
     WrapKind::Leather,
     {0.1f, 0.09f, 0.09f, 1},
     {0.2f, 0.18f, 0.18f, 1},
     SleeveKind::Rings,
     {0.68f, 0.06f, 0.07f, 1},
     kSilver,
     kBlack},
    // Ocean: deep blue, six pale blue points, striped wrap, silver diamonds.
    {{0.06f, 0.2f, 0.52f, 1},
     {0.72f, 0.86f, 0.97f, 1},
     kIvory,
     6,
     false,
     WrapKind::Stripes,
     {0.08f, 0.16f, 0.36f, 1},
     {0.85f, 0.9f, 0.97f, 1},
     SleeveKind::Diamonds,
     {0.06f, 0.2f, 0.52f, 1},
     kSilver,
     kSilver},
    // Royal: purple with gold points, black leather, gold rings.
    {{0.34f, 0.12f, 0.5f, 1},
     kGold,
     kBlack,
     4,
     false,
     WrapKind::Leather,
     {0.09f, 0.08f, 0.1f, 1},
     {0.22f, 0.2f, 0.24f, 1},
     SleeveKind::Rings,
     {0.34f, 0.12f, 0.5f, 1},
     kGold,
     kGold},
    // Jade: green with ivory points on gold veneers, tan leather, ivory diamonds.
    {{0.05f, 0.38f, 0.22f, 1},
     kIvory,
     kGold,
     4,
     false,
     WrapKind::Leather,
     {0.62f, 0.44f, 0.26f, 1},
     {0.5f, 0.34f, 0.2f, 1},
     SleeveKind::Diamonds,
     {0.05f, 0.38f, 0.22f, 1},
     kGold,
     kIvory},
    // Tiger: amber with black stripes, black linen, black sleeve.
    {{0.92f, 0.56f, 0.12f, 1},
     kBlack,
     kBlack,
     0,
     true,
     WrapKind::Linen,
     {0.1f, 0.1f, 0.1f, 1},
     {0.3f, 0.2f, 0.08f, 1},
     SleeveKind::Rings,
     {0.1f, 0.09f, 0.08f, 1},
     kBrass,
     kGold},
    // Carbon: dark weave with red points, red and black stripes, silver.
    {{0.16f, 0.17f, 0.19f, 1},
     {0.85f, 0.12f, 0.1f, 1},
     kSilver,
     4,
     false,
     WrapKind::Stripes,
     {0.1f, 0.1f, 0.11f, 1},
     {0.8f, 0.1f, 0.08f, 1},
     SleeveKind::Plain,
     {0.16f, 0.17f, 0.19f, 1},
     kSilver,
     kSilver},
};

constexpr int kStyleCount = static_cast<int>(sizeof(kStyles) / sizeof(kStyles[0]));

// Section boundaries along the cue, in pixels from the butt end.
constexpr float kBumperEnd = 22.f;
constexpr float kSleeveEnd = 150.f;
constexpr float kWrapEnd = 330.f;
constexpr float kForearmEnd = 560.f;
constexpr float kJointEnd = 576.f;
constexpr float kShaftEnd = 990.f;
constexpr float kFerruleEnd = 1008.f;
constexpr float kLength = static_cast<float>(kCueTextureWidth);

/// Half the cue's thickness at `x`: full at the butt, tapering to the tip.
float halfWidthAt(float x) {
    const float full = kCueTextureHeight / 2.f - 1.5f;
    if (x < kForearmEnd) return lerp(full, full * 0.74f, x / kForearmEnd);
    return lerp(full * 0.7f, full * 0.42f, (x - kForearmEnd) / (kLength - kForearmEnd));
}

/// A thin band across the cue centred at `centre`, anti-aliased along its length.
float band(float x, float centre, float halfWidth) {
    return coverage(std::abs(x - centre) - halfWidth);
}

float wrappedAngle(float a) {
    while (a > kPi) a -= 2.f * kPi;
    while (a < -kPi) a += 2.f * kPi;
    return a;
}

/// The forearm's colour at `t` (0 at the wrap, 1 at the joint) and surface angle `theta`.
Rgba forearmAt(const CueStyle& s, float x, float t, float theta, float across) {
    Rgba c = s.forearm;
    if (s.tigerStripes) {
        const float stripe =
            std::sin((x * 0.06f + theta * 2.4f) + 2.f * valueNoise(x / 30.f, 0.f, 5u));
        c = mix(c, s.point, smoothstep(0.35f, 0.6f, stripe));
    }
    if (s.forearm.r < 0.2f && s.forearm.g < 0.2f && s.forearm.b < 0.22f) {
        // Dark forearms get a faint weave so they read as material, not a hole.
        const float weave = std::sin(x * 1.4f) * std::sin(across * 1.4f);
        c = scaled(c, 1.f + 0.25f * weave);
    }
    if (s.points == 0) return c;
    const float pointLength = 0.92f;
    const float baseHalf = kPi / s.points * 0.72f;
    for (int k = 0; k < s.points; ++k) {
        const float diff = std::abs(wrappedAngle(theta - 2.f * kPi * k / s.points));
        const float pointHalf = baseHalf * (1.f - t / pointLength);
        const float veneerHalf = baseHalf * (1.f - t / (pointLength + 0.04f)) + 0.09f;
        // Distances in radians of the surface; 0.06 rad is about a pixel at this thickness.
        c = mix(c, s.veneer, coverage(diff - veneerHalf, 0.06f) * (t < pointLength + 0.04f));
        c = mix(c, s.point, coverage(diff - pointHalf, 0.06f) * (t < pointLength));
    }
    return c;
}

Rgba wrapAt(const CueStyle& s, float x, float across) {
    switch (s.wrapKind) {
        case WrapKind::Linen: {
            const float weave = std::sin((x + across) * 1.6f) * std::sin((x - across) * 1.6f);
            const float fleck = hash01(static_cast<int>(x), static_cast<int>(across * 4.f), 9u);
            return mix(s.wrap, s.wrapAccent, clamp01(0.5f + 0.5f * weave) * 0.6f + 0.25f * fleck);
        }
        case WrapKind::Leather: {
            const float grain = fractalNoise(x / 3.f, across / 3.f, 2, 17u);
            return mix(s.wrap, s.wrapAccent, grain);
        }
        case WrapKind::Stripes: {
            const float phase = std::fmod(x - kSleeveEnd, 30.f);
            return mix(s.wrap, s.wrapAccent, band(phase, 15.f, 2.5f));
        }
    }
    return s.wrap;
}

Rgba sleeveAt(const CueStyle& s, float x, float theta, float dy, float hw) {
    Rgba c = s.sleeve;
    const float middle = (kBumperEnd + kSleeveEnd) / 2.f;
    switch (s.sleeveKind) {
        case SleeveKind::Plain:
            break;
        case SleeveKind::Rings:
            for (float offset : {-34.f, -26.f, 26.f, 34.f})
                c = mix(c, s.inlay, band(x, middle + offset, 1.6f));
            break;
        case SleeveKind::Diamonds:
            for (int k = 0; k < 4; ++k) {
                const float angle = kPi / 2.f * k;
                if (std::cos(wrappedAngle(theta - angle)) < 0.f) continue;
                // Rhombus in the picture's pixels, foreshortened by where it sits on the round.
                const float centreY = std::sin(angle) * hw;
                const float across = std::abs(dy - centreY) / (hw * 0.42f * std::cos(angle) + 0.8f);
                const float alongDist = std::abs(x - middle) / 22.f;
                c = mix(c, s.inlay, coverage((across + alongDist - 1.f) * 6.f));
            }
            break;
    }
    return c;
}

Rgba cueColour(const CueStyle& s, float x, float dy, float hw) {
    const float n = engine::clampf(dy / hw, -1.f, 1.f);
    const float theta = std::asin(n);
    const float across = dy;
    Rgba c;
    bool metal = false;
    if (x < kBumperEnd) {
        c = kBlack;
    } else if (x < kSleeveEnd) {
        c = sleeveAt(s, x, theta, dy, hw);
    } else if (x < kWrapEnd) {
        c = wrapAt(s, x, across);
    } else if (x < kForearmEnd) {
        c = forearmAt(s, x, (x - kWrapEnd) / (kForearmEnd - kWrapEnd), theta, across);
    } else if (x < kJointEnd) {
        c = s.ring;
        metal = true;
    } else if (x < kShaftEnd) {
        const float grain = valueNoise(x / 50.f, across * 0.9f, 29u) - 0.5f;
        c = scaled(kMaple,
                   1.f + 0.1f * grain - 0.05f * smoothstep(kShaftEnd - 400.f, kJointEnd, x));
    } else if (x < kFerruleEnd) {
        c = kIvory;
    } else {
        c = scaled(kChalk, 0.9f + 0.2f * hash01(static_cast<int>(x), static_cast<int>(dy), 3u));
    }
    // Decorative rings at the section joins; the joint collar gets dark grooves.
    for (float join : {kBumperEnd, kSleeveEnd, kWrapEnd}) {
        const float ring = band(x, join, 2.2f);
        c = mix(c, s.ring, ring);
        metal = metal || ring > 0.5f;
    }
    c = mix(c, kBlack, band(x, kForearmEnd + 5.f, 0.8f) + band(x, kJointEnd - 5.f, 0.8f));
    c = mix(c, kBlack, band(x, kShaftEnd, 0.7f) * 0.4f);

    // Round shading: lit from above, with a sharper glint on metal.
    const float light = 0.38f + 0.72f * clamp01(std::cos(theta + 0.55f));
    const float glint = std::exp(-std::pow((theta + 0.6f) / (metal ? 0.18f : 0.13f), 2.f));
    c = scaled(c, light);
    return mix(c, Rgba{1, 1, 1, 1}, glint * (metal ? 0.7f : 0.32f));
}

}  // namespace

int cueCount() { return kStyleCount; }

std::shared_ptr<engine::Texture> cueTexture(int index) {
    return engine::PictureCache::picture(engine::PictureCache::key("cueTexture", index), [&] {
        index = ((index % kStyleCount) + kStyleCount) % kStyleCount;
        const CueStyle& style = kStyles[index];
        Canvas canvas(kCueTextureWidth, kCueTextureHeight);
        const float midY = kCueTextureHeight / 2.f;
        canvas.paint([&](Vec2 p) {
            const float hw = halfWidthAt(p.x);
            const float dy = p.y - midY;
            // The outline: tapered sides, a domed tip and a slightly rounded butt.
            float d = std::abs(dy) - hw;
            const float tipStart = kLength - 1.f - hw;
            if (p.x > tipStart) d = std::max(d, length(Vec2(p.x - tipStart, dy)) - hw);
            d = std::max(d, roundBoxDistance(p, {kLength / 2.f, midY},
                                             {kLength / 2.f - 0.5f, hw + 1.f}, 3.f));
            if (d > 1.f) return Rgba{};
            return withAlpha(cueColour(style, p.x, dy, hw), coverage(d));
        });
        return canvas.toTexture("cue" + std::to_string(index), kCueTextureHeight);
    });
}

}  // namespace art
