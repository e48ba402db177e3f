/*
 * Computes how far a point lies from the ink of a number. Each digit is a set of polylines, built
 * once and kept in a shared table; its distance is that to the nearest segment, less half the
 * stroke width. Two-digit numbers place each digit by its own width and keep the smaller of the
 * two distances.
 */
#include "scenes/art/digits.h"

#include <array>
#include <vector>

namespace art {
namespace {

constexpr float kStrokeHalfWidth = 0.095f;
constexpr float kDigitWidth = 0.62f;
constexpr float kOneWidth = 0.36f;
constexpr float kGap = 0.1f;

using Stroke = std::vector<Vec2>;

/// Points along an arc from `fromDeg` to `toDeg` (counter-clockwise when to > from).
void arc(Stroke& out, Vec2 centre, float rx, float ry, float fromDeg, float toDeg) {
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        const float a = (fromDeg + (toDeg - fromDeg) * i / kSteps) * kPi / 180.f;
        out.push_back(centre + Vec2(std::cos(a) * rx, std::sin(a) * ry));
    }
}

std::vector<Stroke> strokesOf(int digit) {
    std::vector<Stroke> s;
    // The reference lasts only until the next add(), which may move the vector's storage, so each
    // stroke is finished before another begins.
    auto add = [&s]() -> Stroke& { return s.emplace_back(); };
    switch (digit) {
        case 0:
            arc(add(), {0, 0}, 0.25f, 0.4f, 0, 360);
            break;
        case 1:
            add() = {{-0.14f, 0.26f}, {0.04f, 0.4f}, {0.04f, -0.4f}};
            break;
        case 2: {
            Stroke& t = add();
            arc(t, {0.f, 0.17f}, 0.24f, 0.23f, 160, -30);
            t.push_back({-0.24f, -0.4f});
            t.push_back({0.26f, -0.4f});
            break;
        }
        case 3:
            arc(add(), {-0.01f, 0.2f}, 0.22f, 0.2f, 150, -90);
            arc(add(), {-0.01f, -0.19f}, 0.25f, 0.21f, 90, -150);
            break;
        case 4:
            add() = {{0.12f, -0.4f}, {0.12f, 0.4f}, {-0.27f, -0.14f}, {0.28f, -0.14f}};
            break;
        case 5: {
            Stroke& t = add();
            t = {{0.23f, 0.4f}, {-0.18f, 0.4f}, {-0.22f, 0.03f}};
            arc(t, {0.f, -0.15f}, 0.25f, 0.25f, 135, -145);
            break;
        }
        case 6:
            arc(add(), {0.f, -0.15f}, 0.25f, 0.25f, 0, 360);
            // The tail leaves the bowl's left side at (-0.25, -0.12) and curls up to about (0.13,
            // 0.42).
            arc(add(), {0.36f, -0.12f}, 0.61f, 0.58f, 180, 112);
            break;
        case 7:
            add() = {{-0.25f, 0.4f}, {0.26f, 0.4f}, {-0.05f, -0.4f}};
            break;
        case 8:
            arc(add(), {0.f, 0.2f}, 0.2f, 0.19f, 0, 360);
            arc(add(), {0.f, -0.19f}, 0.25f, 0.22f, 0, 360);
            break;
        case 9:
            // A 6 turned half round.
            for (Stroke t : strokesOf(6)) {
                for (Vec2& p : t) p = {-p.x, -p.y};
                s.push_back(t);
            }
            break;
        default:
            break;
    }
    return s;
}

const std::array<std::vector<Stroke>, 10>& font() {
    // Built on first use. The 9 is made through strokesOf(6), not font(), so building the table
    // never re-enters this initialiser.
    static const std::array<std::vector<Stroke>, 10> glyphs = [] {
        std::array<std::vector<Stroke>, 10> g;
        for (int d = 0; d < 10; ++d) g[d] = strokesOf(d);
        return g;
    }();
    return glyphs;
}

// `digit` indexes the table unchecked and must be 0 to 9; numberDistance sees to that.
float digitDistance(int digit, Vec2 p) {
    float d = 1e9f;
    for (const Stroke& stroke : font()[digit])
        for (size_t i = 1; i < stroke.size(); ++i)
            d = std::min(d, segmentDistance(p, stroke[i - 1], stroke[i]));
    return d - kStrokeHalfWidth;
}

float widthOf(int digit) { return digit == 1 ? kOneWidth : kDigitWidth; }

float numberHalfWidth(int number) {
    if (number < 10) return widthOf(number) / 2.f;
    return (widthOf(number / 10) + kGap + widthOf(number % 10)) / 2.f;
}

}  // namespace

float numberDistance(int number, Vec2 p) {
    if (number < 0 || number > 99) return 1e9f;
    float d;
    if (number < 10) {
        d = digitDistance(number, p);
    } else {
        // For 10 the half width is (0.36 + 0.1 + 0.62) / 2 = 0.54, so the 1 is centred at -0.36
        // and the 0 at 0.23, leaving the gap of 0.1 between them.
        const float half = numberHalfWidth(number);
        const float leftCentre = -half + widthOf(number / 10) / 2.f;
        const float rightCentre = half - widthOf(number % 10) / 2.f;
        d = std::min(digitDistance(number / 10, p - Vec2(leftCentre, 0.f)),
                     digitDistance(number % 10, p - Vec2(rightCentre, 0.f)));
    }
    // Only the single digits are underlined, not 66 or 69. The bar's top, at -0.56, stays clear of
    // the digit's foot near -0.5.
    if (number == 6 || number == 9) {
        d = std::min(d, capsuleDistance(p, {-0.2f, -0.62f}, {0.2f, -0.62f}, 0.06f));
    }
    return d;
}

}  // namespace art
