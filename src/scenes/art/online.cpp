/*
 * Derives a player's avatar from the account name and paints it, along with the chat bubble's
 * tail. The name is hashed, the hash picks a colour and a shape, and the painter turns signed
 * distances into coverage pixel by pixel. The look and the initial are worked out separately from
 * the same name, and painting needs only the look. Nothing is kept between calls, so each one
 * paints a fresh canvas.
 */
#include "scenes/art/online.h"

#include <cctype>
#include <cstdint>

#include "scenes/art/Canvas.h"
#include "scenes/art/shapes.h"

namespace art {
namespace {

constexpr int kSize = 128;
const Vec2 kCentre(kSize / 2.f, kSize / 2.f);
constexpr float kDiscRadius = 62.f;

/// Saturated tones that stay readable under a white initial.
const engine::Color kBases[] = {
    engine::Color::rgb255(52, 120, 220), engine::Color::rgb255(214, 80, 64),
    engine::Color::rgb255(46, 160, 96),  engine::Color::rgb255(140, 86, 206),
    engine::Color::rgb255(230, 132, 40), engine::Color::rgb255(28, 150, 160),
    engine::Color::rgb255(200, 60, 130), engine::Color::rgb255(96, 110, 130),
};
constexpr int kBaseCount = int(sizeof(kBases) / sizeof(kBases[0]));

/// FNV-1a: the same name gives the same look on every device and in every version.
std::uint32_t nameHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    // Bytes are read as unsigned, since a signed char would sign-extend non-ASCII bytes and change
    // the hash between platforms.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

float shapeDistance(int shape, Vec2 p) {
    switch (shape) {
        case 0:  // a band from the lower left to the upper right
            // Dividing by the square root of 2 turns the sum into a perpendicular distance in
            // pixels, giving a band 32 wide.
            return std::abs((p.x - kCentre.x) + (p.y - kCentre.y)) / 1.4142f - 16.f;
        case 1:
            return ringDistance(p, kCentre, 40.f, 7.f);
        case 2: {
            float d = 1e9f;
            for (Vec2 c : {Vec2(38, 38), Vec2(90, 38), Vec2(38, 90), Vec2(90, 90)})
                d = std::min(d, circleDistance(p, c, 11.f));
            return d;
        }
        default:
            return starDistance(p, kCentre, 54.f, 0.45f);
    }
}

}  // namespace

AvatarLook avatarLook(const std::string& name) {
    const std::uint32_t h = nameHash(name);
    AvatarLook look;
    look.base = kBases[h % kBaseCount];
    const float lift = 0.35f;
    look.motif = {look.base.r + (1 - look.base.r) * lift, look.base.g + (1 - look.base.g) * lift,
                  look.base.b + (1 - look.base.b) * lift, 1};
    // The quotient left by the colour choice picks the shape, so one does not fix the other: hash
    // 29 gives colour 29 % 8 = 5 and shape 3 % 4 = 3, the star. Changing the palette size
    // reshuffles both.
    look.shape = int((h / kBaseCount) % kAvatarShapes);
    return look;
}

std::shared_ptr<engine::Texture> avatarPicture(const AvatarLook& look) {
    Canvas canvas(kSize, kSize);
    const Rgba base = rgba(look.base), motif = rgba(look.motif);
    const Rgba rim{0.03f, 0.04f, 0.06f, 1};
    canvas.paint([&](Vec2 p) {
        const float disc = circleDistance(p, kCentre, kDiscRadius);
        // Lit from above: lighter at the top, darker toward the rim.
        Rgba c = mix(scaled(base, 1.15f), scaled(base, 0.8f), clamp01(p.y / kSize));
        c = mix(c, motif, 0.55f * coverage(shapeDistance(look.shape, p)));
        // Adding 3 moves the edge inward, leaving the outer 3 pixels to the rim; the alpha step
        // below then cuts out the disc itself.
        c = mix(rim, c, coverage(disc + 3.f));
        c.a *= coverage(disc);
        return c;
    });
    return canvas.toTexture("avatar");
}

std::shared_ptr<engine::Texture> speechTail() {
    Canvas canvas(64, 32);
    const Vec2 corners[] = {{32, 2}, {60, 32}, {4, 32}};
    canvas.paint([&](Vec2 p) {
        return withAlpha(Rgba{1, 1, 1, 1}, coverage(polygonDistance(p, corners, 3)));
    });
    return canvas.toTexture("speechTail");
}

std::string avatarInitial(const std::string& name) {
    if (name.empty()) return "?";
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (first < 0x80) return std::string(1, char(std::toupper(first)));
    // A multi-byte character: its lead byte says how many bytes follow.
    if (first < 0xC0) return "?";
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    // Checked before the loop so that a name cut off mid-character is not read past its end.
    if (length > name.size()) return "?";
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) return "?";
    return name.substr(0, length);
}

}  // namespace art
