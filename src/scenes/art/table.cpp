#include "scenes/art/table.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PictureCache.h"
#include "scenes/art/Canvas.h"
#include "scenes/art/materials.h"
#include "scenes/art/noise.h"
#include "scenes/art/shapes.h"

namespace art {
namespace {

// Sizes in ball radii; the header explains what each one measures.
constexpr float kCushionWidth = 1.5f;
constexpr float kRailWidth = 3.5f;
constexpr float kCornerRadius = 1.9f;
constexpr float kMiddleRadius = 1.7f;
constexpr float kCornerOffset = 0.2f;
constexpr float kMiddleOffset = 0.5f;
constexpr float kCornerJawFromCorner = 2.6f;
constexpr float kMiddleJawFromMiddle = 1.75f;
/// The back of each jaw reaches this far under the hole, so no felt shows between them.
constexpr float kJawUnderHole = 0.15f;
/// Largest side of a table picture, in pixels.
constexpr int kMaxPictureSide = 4096;
/// Large pictures are painted this many rows at a time (see `Canvas::toTextureInStrips`).
constexpr int kStripRows = 128;
/// A pixel this many pixels inside an edge is wholly inside (`coverage` fades over 1.25).
constexpr float kWhollyCovered = 2.f;
/// How far (in ball radii) a cushion shades the cloth: it fades out within 1.1, and a
/// margin keeps rounding from cutting it short.
constexpr float kShadeReach = 1.5f;

const Rgba kLeather{0.3f, 0.16f, 0.08f, 1.f};
/// Pockets on dark cloth are lined in black, so they still stand apart from it.
const Rgba kBlackLeather{0.07f, 0.06f, 0.055f, 1.f};
constexpr float kDarkClothLuminance = 0.2f;
/// The warm white of the lamp over the table.
const Rgba kLampTint{1.f, 0.96f, 0.86f, 1.f};
const Rgba kPearl{0.93f, 0.92f, 0.86f, 1.f};

float along(Vec2 p, Vec2 direction) { return dot(p, direction); }

/// Builds the cushion of one side between two pockets. The side is the nose line at
/// `noseDistance` along `outward`; `direction` runs clockwise along it.
Cushion sideCushion(const Pocket& from, const Pocket& to, Vec2 outward, Vec2 direction,
                    float noseDistance, float r) {
    const float cw = kCushionWidth * r;
    auto noseJaw = [&](const Pocket& p) {
        return p.corner ? (kCornerJawFromCorner + kCornerOffset) * r : kMiddleJawFromMiddle * r;
    };
    auto backJaw = [&](const Pocket& p) {
        const float depth = cw - (p.corner ? kCornerOffset : kMiddleOffset) * r;
        return std::sqrt(std::max(p.radius * p.radius - depth * depth, 0.f)) - kJawUnderHole * r;
    };
    const float s0 = along(from.centre, direction);
    const float s1 = along(to.centre, direction);
    auto at = [&](float s, float depth) {
        return direction * s + outward * (noseDistance + depth);
    };
    Cushion c;
    c.noseStart = at(s0 + noseJaw(from), 0.f);
    c.noseEnd = at(s1 - noseJaw(to), 0.f);
    c.backEnd = at(s1 - backJaw(to), cw);
    c.backStart = at(s0 + backJaw(from), cw);
    c.inward = outward * -1.f;
    return c;
}

}  // namespace

TableGeometry tableGeometry(const TableLook& look) {
    const float r = std::max(look.ballRadius, 1e-3f);
    const float halfW = std::max(look.playW, 0.f) / 2.f;
    const float halfH = std::max(look.playH, 0.f) / 2.f;
    TableGeometry g;
    g.noseHalf = {halfW + r, halfH + r};
    g.cushionWidth = kCushionWidth * r;
    g.railWidth = kRailWidth * r;
    const float edge = g.cushionWidth + g.railWidth;
    g.outerHalf = {g.noseHalf.x + edge, g.noseHalf.y + edge};
    g.tall = look.playH > look.playW;

    const float X = g.noseHalf.x, Y = g.noseHalf.y;
    auto corner = [&](float sx, float sy) {
        return Pocket{
            {sx * (X + kCornerOffset * r), sy * (Y + kCornerOffset * r)}, kCornerRadius * r, true};
    };
    auto middle = [&](float sx, float sy) {
        return Pocket{
            {sx * (X + kMiddleOffset * r), sy * (Y + kMiddleOffset * r)}, kMiddleRadius * r, false};
    };
    if (g.tall) {
        g.pockets = {corner(-1, 1), corner(1, 1),   middle(1, 0),
                     corner(1, -1), corner(-1, -1), middle(-1, 0)};
    } else {
        g.pockets = {corner(-1, 1), middle(0, 1),  corner(1, 1),
                     corner(1, -1), middle(0, -1), corner(-1, -1)};
    }

    // Each pair of neighbouring pockets shares exactly one side: the one both lie beyond.
    struct Side {
        Vec2 outward, direction;
        float nose;
    };
    const Side sides[] = {
        {{0, 1}, {1, 0}, Y}, {{1, 0}, {0, -1}, X}, {{0, -1}, {-1, 0}, Y}, {{-1, 0}, {0, 1}, X}};
    for (int i = 0; i < 6; ++i) {
        const Pocket& from = g.pockets[i];
        const Pocket& to = g.pockets[(i + 1) % 6];
        for (const Side& side : sides) {
            if (dot(from.centre, side.outward) > 0.f && dot(to.centre, side.outward) > 0.f) {
                g.cushions[i] = sideCushion(from, to, side.outward, side.direction, side.nose, r);
                break;
            }
        }
    }
    return g;
}

namespace {

/// Renders a table: every layer is a pass of the canvas in scene units.
class TablePainter {
public:
    explicit TablePainter(const TableLook& look) : TablePainter(look, tableGeometry(look)) {}
    TablePainter(const TableLook& look, int width, int height)
        : TablePainter(look, tableGeometry(look), width, height) {}

    std::shared_ptr<engine::Texture> paint() {
        return canvas_.toTextureInStrips("table", ppu_, [this] {
            rails();
            cloth();
            cushions();
            pocketCaps();
            sights();
            holes();
        });
    }

private:
    TablePainter(const TableLook& look, const TableGeometry& g)
        : TablePainter(look, g,
                       static_cast<int>(std::ceil(2.f * g.outerHalf.x * pixelsPerUnit(look, g))),
                       static_cast<int>(std::ceil(2.f * g.outerHalf.y * pixelsPerUnit(look, g))),
                       pixelsPerUnit(look, g)) {}
    TablePainter(const TableLook& look, const TableGeometry& g, int width, int height,
                 float ppu = 0.f)
        : look_(look),
          g_(g),
          r_(std::max(look.ballRadius, 1e-3f)),
          ppu_(ppu > 0.f ? ppu
                         : static_cast<float>(std::clamp(width, 1, kMaxPictureSide)) /
                               (2.f * std::max(g.outerHalf.x, 1e-3f))),
          grain_(look.grainPixelsPerUnit > ppu_ ? look.grainPixelsPerUnit / ppu_ : 1.f),
          canvas_(std::clamp(width, 1, kMaxPictureSide), std::clamp(height, 1, kMaxPictureSide), {},
                  kStripRows),
          felt_(rgba(look.felt)),
          wood_(rgba(look.wood)),
          leather_(0.2126f * felt_.r + 0.7152f * felt_.g + 0.0722f * felt_.b < kDarkClothLuminance
                       ? kBlackLeather
                       : kLeather) {}

    static float pixelsPerUnit(const TableLook& look, const TableGeometry& g) {
        const float wanted = look.pixelsPerUnit > 0.f ? look.pixelsPerUnit : 50.f;
        const float largest = 2.f * std::max(g.outerHalf.x, g.outerHalf.y);
        return std::min(wanted, kMaxPictureSide / largest);
    }

    Vec2 scene(Vec2 pixel) const {
        return {(pixel.x - canvas_.width() / 2.f) / ppu_,
                (canvas_.height() / 2.f - pixel.y) / ppu_};
    }

    float px() const { return 1.f / ppu_; }

    /// Where `pixel` (its centre) lies in the picture the grain is laid out for.
    Vec2 grain(Vec2 pixel) const { return pixel * grain_; }
    /// The top left corner of `pixel` (its centre) in that picture.
    Vec2 grainCorner(Vec2 pixel) const { return (pixel - Vec2(0.5f, 0.5f)) * grain_; }
    /// How much of the finest grain a pixel shows (see `feltAt`).
    float fine() const { return 1.f / grain_; }

    /// An upright box round some corners, grown by a margin.
    struct Box {
        Vec2 low, high;
        static Box around(const std::array<Vec2, 4>& corners, float margin) {
            Box b{corners[0], corners[0]};
            for (const Vec2& c : corners) {
                b.low = {std::min(b.low.x, c.x), std::min(b.low.y, c.y)};
                b.high = {std::max(b.high.x, c.x), std::max(b.high.y, c.y)};
            }
            b.low = {b.low.x - margin, b.low.y - margin};
            b.high = {b.high.x + margin, b.high.y + margin};
            return b;
        }
        bool holds(Vec2 p) const {
            return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
        }
    };

    /// Distance to the rectangle the rails enclose (negative inside).
    float clothDistance(Vec2 p) const {
        const Vec2 half(g_.noseHalf.x + g_.cushionWidth, g_.noseHalf.y + g_.cushionWidth);
        return roundBoxDistance(p, {0, 0}, half, 0.f);
    }

    /// The lamp over the table: a pool of light on the cloth from a shade hung along the
    /// long axis, falling off toward the cushions (1 is the cloth's own colour).
    float lampLight(Vec2 p) const {
        const Vec2 along = g_.tall ? Vec2(0, 1) : Vec2(1, 0);
        const float longHalf = g_.tall ? g_.noseHalf.y : g_.noseHalf.x;
        const float shortHalf = g_.tall ? g_.noseHalf.x : g_.noseHalf.y;
        const float s = dot(p, along), t = dot(p, Vec2(along.y, along.x));
        // Two bulbs in the shade; their pools overlap into one long bright patch.
        float pool = 0.f;
        for (const float bulb : {-0.3f, 0.3f}) {
            const float ds = (s - bulb * longHalf) / (0.55f * longHalf);
            const float dt = t / (0.6f * shortHalf);
            pool = std::max(pool, std::exp(-(ds * ds + dt * dt)));
        }
        return 0.62f + 0.66f * pool;
    }

    template <class Shade>
    void pass(Shade&& shade) {
        canvas_.paint([&](Vec2 pixel) { return shade(scene(pixel), pixel); });
    }

    /// A pass over the pixels of the scene box centred on `centre` with half extents
    /// `half` only, for the small parts.
    template <class Shade>
    void pass(Shade&& shade, Vec2 centre, float half) {
        const float w = canvas_.width() / 2.f, h = canvas_.height() / 2.f;
        const int x0 = static_cast<int>(std::floor(w + (centre.x - half) * ppu_)) - 2;
        const int x1 = static_cast<int>(std::ceil(w + (centre.x + half) * ppu_)) + 2;
        const int y0 = static_cast<int>(std::floor(h - (centre.y + half) * ppu_)) - 2;
        const int y1 = static_cast<int>(std::ceil(h - (centre.y - half) * ppu_)) + 2;
        canvas_.paint([&](Vec2 pixel) { return shade(scene(pixel), pixel); }, x0, y0, x1, y1);
    }

    void rails() {
        const float cornerRound = g_.railWidth * 0.9f;
        pass([&](Vec2 p, Vec2 pixel) {
            const float outside = roundBoxDistance(p, {0, 0}, g_.outerHalf, cornerRound);
            if (outside > px()) return Rgba{};
            // The cloth covers this wholly, whatever lies under it: no wood to grow.
            if (clothDistance(p) < -kWhollyCovered * px()) return Rgba{};
            // Grain follows the nearer rail; the boards meet on the diagonals like mitres.
            const float toSide = g_.outerHalf.x - std::abs(p.x);
            const float toEnd = g_.outerHalf.y - std::abs(p.y);
            const bool horizontal = toEnd < toSide;
            const bool positive = horizontal ? p.y > 0.f : p.x > 0.f;
            const std::uint32_t seed = (horizontal ? 11u : 23u) + (positive ? 5u : 0u);
            const Vec2 at = grain(pixel);
            Rgba c = horizontal ? woodAt(wood_, at.x, at.y, seed, fine())
                                : woodAt(wood_, at.y, at.x, seed, fine());
            // Rounded outer lip, a varnish sheen, and a dark bevel where wood meets rubber.
            const float depth = -outside / g_.railWidth;
            const float lip = smoothstep(0.f, 0.3f, depth);
            const float sheen = std::exp(-std::pow((depth - 0.42f) / 0.12f, 2.f));
            const float bevel = smoothstep(0.86f, 1.f, depth);
            c = scaled(c, (0.55f + 0.45f * lip) * (1.f + 0.22f * sheen) * (1.f - 0.45f * bevel));
            c.a = coverage(outside, px());
            return c;
        });
    }

    void cloth() {
        const float spotRadius = 0.16f * r_;
        const float spotX = g_.tall ? 0.f : look_.playW / 4.f;
        const float spotY = g_.tall ? look_.playH / 4.f : 0.f;
        std::array<Box, 6> shadeBoxes;
        for (size_t i = 0; i < shadeBoxes.size(); ++i)
            shadeBoxes[i] = Box::around(g_.cushions[i].outline(), kShadeReach * r_);
        pass([&](Vec2 p, Vec2 pixel) {
            const float d = clothDistance(p);
            if (d > px()) return Rgba{};
            float light = lampLight(p);
            // Cloth darkens into each pocket's throat.
            for (const Pocket& pocket : g_.pockets) {
                const float toHole = length(p - pocket.centre) - pocket.radius;
                light *= 1.f - 0.45f * (1.f - smoothstep(0.f, 1.4f * r_, toHole));
            }
            Rgba c = feltAt(felt_, grainCorner(pixel), grain_, light, 41u);
            c = mix(c, scaled(kLampTint, c.g * 1.1f), 0.12f * clamp01(light - 0.9f));
            // The overhanging nose shades the cloth under it: dark at the rubber, fading
            // within a ball's width.
            float shadow = 0.f;
            for (size_t i = 0; i < g_.cushions.size(); ++i) {
                // Beyond its reach a cushion's shade is nothing; the box says so cheaply.
                if (!shadeBoxes[i].holds(p)) continue;
                const auto corners = g_.cushions[i].outline();
                const float toRubber = polygonDistance(p, corners.data(), 4);
                shadow = std::max(shadow, 0.55f * (1.f - smoothstep(0.f, 0.3f * r_, toRubber)) +
                                              0.3f * (1.f - smoothstep(0.f, 1.1f * r_, toRubber)));
            }
            c = scaled(c, 1.f - std::min(shadow, 0.7f));
            const float spot = std::min(circleDistance(p, {spotX, spotY}, spotRadius),
                                        circleDistance(p, {-spotX, -spotY}, spotRadius));
            c = mix(c, scaled(c, 0.55f), coverage(spot, px()) * 0.8f);
            c.a = coverage(d, px());
            return c;
        });
    }

    void cushions() {
        const Rgba rubber = scaled(felt_, 0.92f);
        for (const Cushion& cushion : g_.cushions) {
            const auto corners = cushion.outline();
            const Vec2 middle = (cushion.noseStart + cushion.backEnd) * 0.5f;
            const float reach = length(cushion.backEnd - cushion.noseStart) / 2.f + g_.cushionWidth;
            pass(
                [&](Vec2 p, Vec2 pixel) {
                    const float d = polygonDistance(p, corners.data(), 4);
                    if (d > px()) return Rgba{};
                    // Seen from above the nose is a rounded edge: its underside turned
                    // away from the lamp, then a bright crest where the cloth wraps over it,
                    // then the top of the rubber falling away into the rail's shadow.
                    const float fromNose =
                        dot(cushion.noseStart - p, cushion.inward) / g_.cushionWidth;
                    const float crest = std::exp(-std::pow((fromNose - 0.2f) / 0.09f, 2.f));
                    const float underside = 1.f - smoothstep(0.f, 0.1f, fromNose);
                    const float light =
                        (1.12f - 0.42f * smoothstep(0.25f, 1.f, fromNose)) *
                        (1.f - 0.45f * underside) *
                        lampLight(cushion.noseStart * 0.5f + cushion.noseEnd * 0.5f);
                    Rgba c = feltAt(rubber, grainCorner(pixel), grain_, light, 43u);
                    c = mix(c, kLampTint, 0.5f * crest);
                    // The feather strip: a dark seam where the rubber meets the wood.
                    c = scaled(c, 1.f - 0.5f * smoothstep(0.88f, 1.f, fromNose));
                    c.a = coverage(d, px());
                    return c;
                },
                middle, reach);
        }
    }

    void pocketCaps() {
        for (const Pocket& pocket : g_.pockets) {
            const float capRadius = pocket.radius + (pocket.corner ? 0.75f : 0.6f) * r_;
            pass(
                [&](Vec2 p, Vec2) {
                    const float d =
                        std::max(circleDistance(p, pocket.centre, capRadius), -clothDistance(p));
                    if (d > px()) return Rgba{};
                    // A leather liner rolled over the hole's edge where it cuts into the
                    // rail: its lip, turned toward the lamp over the table, shines; the
                    // leather falls away dark toward the rail.
                    const Vec2 q = p - pocket.centre;
                    const float fromHole =
                        (length(q) - pocket.radius) / (capRadius - pocket.radius);
                    const Vec2 outward =
                        pocket.centre * (1.f / std::max(length(pocket.centre), 1e-3f));
                    const float facing =
                        clamp01(0.55f + 0.45f * dot(q, outward) / std::max(length(q), 1e-4f));
                    const float lip = std::exp(-std::pow((fromHole - 0.3f) / 0.2f, 2.f));
                    const float body = 0.6f - 0.3f * smoothstep(0.45f, 1.f, fromHole);
                    Rgba c = scaled(leather_, body + 1.8f * lip * facing);
                    c = mix(c, kLampTint, 0.4f * lip * facing * facing);
                    c.a = coverage(d, px());
                    return c;
                },
                pocket.centre, capRadius);
        }
    }

    void sights() {
        const float railMiddle = g_.cushionWidth + g_.railWidth / 2.f;
        std::vector<Vec2> spots;
        const int longParts = 8, shortParts = 4;
        const int xParts = g_.tall ? shortParts : longParts;
        const int yParts = g_.tall ? longParts : shortParts;
        for (int i = 1; i < xParts; ++i) {
            if (!g_.tall && i == xParts / 2) continue;  // the middle pocket sits there
            const float x = -g_.noseHalf.x + 2.f * g_.noseHalf.x * i / xParts;
            spots.push_back({x, g_.noseHalf.y + railMiddle});
            spots.push_back({x, -g_.noseHalf.y - railMiddle});
        }
        for (int i = 1; i < yParts; ++i) {
            if (g_.tall && i == yParts / 2) continue;
            const float y = -g_.noseHalf.y + 2.f * g_.noseHalf.y * i / yParts;
            spots.push_back({g_.noseHalf.x + railMiddle, y});
            spots.push_back({-g_.noseHalf.x - railMiddle, y});
        }
        const float half = 0.34f * r_;
        for (const Vec2& s : spots) {
            const Vec2 corners[] = {s + Vec2(0, -half), s + Vec2(half, 0), s + Vec2(0, half),
                                    s + Vec2(-half, 0)};
            pass(
                [&](Vec2 p, Vec2) {
                    const float d = polygonDistance(p, corners, 4);
                    if (d > 2.f * px() + 0.2f * r_) return Rgba{};
                    const float sheen = clamp01(0.6f + (s.y - p.y + p.x - s.x) / (2.f * half));
                    Rgba c = scaled(kPearl, 0.78f + 0.3f * sheen);
                    // A faint dark seat around the inlay so it sits in the wood.
                    const Rgba seat{0.f, 0.f, 0.f, 0.35f * coverage(d - 0.08f * r_, px())};
                    return d > 0.f ? seat : withAlpha(c, coverage(d, px()));
                },
                s, half + 0.25f * r_);
        }
    }

    void holes() {
        for (const Pocket& pocket : g_.pockets) {
            pass(
                [&](Vec2 p, Vec2) {
                    const float d = circleDistance(p, pocket.centre, pocket.radius);
                    if (d > px()) return Rgba{};
                    // Deep at the middle; the far (lower right) wall of the hole faintly lit.
                    const Vec2 q = (p - pocket.centre) * (1.f / pocket.radius);
                    const float depth = 1.f - length(q);
                    const float wall =
                        clamp01(dot(q, Vec2(0.5f, -0.5f))) * smoothstep(0.5f, 0.95f, length(q));
                    // The lip overhangs the hole: a black ring right under it.
                    const float underLip = smoothstep(0.9f, 1.f, length(q));
                    const float v =
                        (0.012f + 0.08f * (1.f - smoothstep(0.f, 0.35f, depth)) + 0.09f * wall) *
                        (1.f - 0.7f * underLip);
                    return Rgba{v, v * 0.95f, v * 0.9f, coverage(d, px())};
                },
                pocket.centre, pocket.radius);
        }
    }

    TableLook look_;
    TableGeometry g_;
    float r_;
    float ppu_;
    float grain_;  ///< grain pixels to a pixel of this picture
    Canvas canvas_;
    Rgba felt_;
    Rgba wood_;
    Rgba leather_;
};

}  // namespace

namespace {

/// Everything of `look` that shapes its picture.
std::string lookKey(const char* what, const TableLook& look) {
    return engine::PictureCache::key(what, look.playW, look.playH, look.ballRadius,
                                     look.pixelsPerUnit, look.grainPixelsPerUnit, look.felt,
                                     look.wood);
}

}  // namespace

std::shared_ptr<engine::Texture> tablePicture(const TableLook& look) {
    return engine::PictureCache::picture(lookKey("tablePicture", look),
                                         [&] { return TablePainter(look).paint(); });
}

std::shared_ptr<engine::Texture> tablePicture(const TableLook& look, int width, int height) {
    return engine::PictureCache::picture(
        engine::PictureCache::key(lookKey("tablePicture", look), width, height),
        [&] { return TablePainter(look, width, height).paint(); });
}

std::shared_ptr<engine::Texture> roomPicture(Vec2 half, Vec2 tableHalf, float pixelsPerUnit,
                                             engine::Color dark) {
    return engine::PictureCache::picture(
        engine::PictureCache::key("roomPicture", half, tableHalf, pixelsPerUnit, dark), [&] {
            constexpr float kBoardWidth = 0.55f, kBoardLength = 4.2f;
            const float ppu =
                std::clamp(pixelsPerUnit, 1.f, kMaxPictureSide / (2.f * std::max(half.x, half.y)));
            const int width =
                std::clamp(static_cast<int>(std::ceil(2.f * half.x * ppu)), 1, kMaxPictureSide);
            const int height =
                std::clamp(static_cast<int>(std::ceil(2.f * half.y * ppu)), 1, kMaxPictureSide);
            const Rgba boards{0.3f, 0.2f, 0.13f, 1.f};
            const Rgba night = rgba(dark);
            const float cornerRound = 0.5f;
            Canvas canvas(width, height, {}, kStripRows);
            return canvas.toTextureInStrips("room", ppu, [&] {
                canvas.paint([&](Vec2 pixel) {
                    const Vec2 p{pixel.x / ppu - half.x, half.y - pixel.y / ppu};
                    // Boards run along the table; each is its own piece of wood, their ends
                    // staggered.
                    const int row = static_cast<int>(std::floor(p.y / kBoardWidth));
                    const float across = p.y / kBoardWidth - static_cast<float>(row);
                    const float shifted = p.x + hash01(row, 7, 91u) * kBoardLength;
                    const int piece = static_cast<int>(std::floor(shifted / kBoardLength));
                    const float lengthwise = shifted / kBoardLength - static_cast<float>(piece);
                    const std::uint32_t seed =
                        101u + static_cast<std::uint32_t>(row * 31 + piece * 7);
                    Rgba c = woodAt(scaled(boards, 0.85f + 0.3f * hash01(row, piece, 5u)), pixel.x,
                                    pixel.y + static_cast<float>(row) * 37.f, seed);
                    const float seam =
                        std::min(std::min(across, 1.f - across) * kBoardWidth,
                                 std::min(lengthwise, 1.f - lengthwise) * kBoardLength);
                    c = scaled(c, 0.55f + 0.45f * smoothstep(0.f, 0.025f, seam));
                    // The lamp's light spills past the rails and dies away into the room; the table
                    // keeps the floor under it and just round it in its shadow.
                    const float fromTable = roundBoxDistance(p, {0, 0}, tableHalf, cornerRound);
                    const float light =
                        0.2f + 0.95f * std::exp(-std::pow(std::max(fromTable, 0.f) / 2.4f, 2.f));
                    const float shadow = 1.f - 0.7f * (1.f - smoothstep(-0.2f, 0.45f, fromTable));
                    c = scaled(c, light * shadow);
                    const float toEdge = std::min(half.x - std::abs(p.x), half.y - std::abs(p.y));
                    return withAlpha(mix(night, c, smoothstep(0.f, 1.5f, toEdge)), 1.f);
                });
            });
        });
}

std::shared_ptr<engine::Texture> feltTexture(engine::Color felt, int width, int height) {
    return engine::PictureCache::picture(
        engine::PictureCache::key("feltTexture", felt, width, height), [&] {
            width = std::clamp(width, 1, kMaxPictureSide);
            height = std::clamp(height, 1, kMaxPictureSide);
            const Rgba base = rgba(felt);
            Canvas canvas(width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const float ex = (x + 0.5f) / width * 2.f - 1.f;
                    const float ey = (y + 0.5f) / height * 2.f - 1.f;
                    const float light = 1.12f - 0.3f * std::min(ex * ex * 0.8f + ey * ey, 1.5f);
                    canvas.at(x, y) = withAlpha(feltAt(base, x, y, light, 41u), 1.f);
                }
            }
            return canvas.toTexture("felt");
        });
}

std::shared_ptr<engine::Texture> railTexture(int width, int height, engine::Color wood) {
    return engine::PictureCache::picture(
        engine::PictureCache::key("railTexture", width, height, wood), [&] {
            width = std::clamp(width, 1, kMaxPictureSide);
            height = std::clamp(height, 1, kMaxPictureSide);
            const Rgba base = rgba(wood);
            Canvas canvas(width, height);
            for (int y = 0; y < height; ++y) {
                const float across = (y + 0.5f) / height;
                const float shape = 0.6f + 0.4f * std::sin(kPi * across) +
                                    0.2f * std::exp(-std::pow((across - 0.35f) / 0.1f, 2.f));
                for (int x = 0; x < width; ++x)
                    canvas.at(x, y) =
                        withAlpha(scaled(woodAt(base, x + 0.5f, y + 0.5f, 11u), shape), 1.f);
            }
            return canvas.toTexture("rail");
        });
}

std::shared_ptr<engine::Texture> diamond() {
    constexpr int kSize = 32;
    const Vec2 c(kSize / 2.f, kSize / 2.f);
    const float half = kSize * 0.42f;
    const Vec2 corners[] = {c + Vec2(0, -half), c + Vec2(half * 0.7f, 0), c + Vec2(0, half),
                            c + Vec2(-half * 0.7f, 0)};
    Canvas canvas(kSize, kSize);
    canvas.paint([&](Vec2 p) {
        const float d = polygonDistance(p, corners, 4);
        const float sheen = clamp01(0.55f + (c.y - p.y + p.x - c.x) / (2.f * half));
        Rgba col = scaled(kPearl, 0.75f + 0.32f * sheen);
        col = mix(col, Rgba{0.55f, 0.5f, 0.45f, 1.f}, smoothstep(-2.5f, 0.f, d) * 0.6f);
        return withAlpha(col, coverage(d));
    });
    return canvas.toTexture("diamond", kSize);
}

std::shared_ptr<engine::Texture> pocketTexture() {
    return engine::PictureCache::picture("pocketTexture", [&] {
        constexpr int kSize = 128;
        const Vec2 c(kSize / 2.f, kSize / 2.f);
        const float outer = kSize / 2.f - 1.f;
        const float hole = outer * 0.78f;
        Canvas canvas(kSize, kSize);
        canvas.paint([&](Vec2 p) {
            const Vec2 q = (p - c) * (1.f / outer);
            const float lit = clamp01(0.5f - 0.5f * dot(q, Vec2(0.6f, 0.6f)));
            const float rim = smoothstep(0.8f, 1.f, length(q));
            Rgba leather = scaled(kLeather, 0.8f + 0.7f * lit * (1.f - 0.5f * rim));
            return withAlpha(leather, coverage(length(p - c) - outer));
        });
        canvas.paint([&](Vec2 p) {
            const Vec2 q = (p - c) * (1.f / hole);
            const float depth = 1.f - length(q);
            const float wall =
                clamp01(dot(q, Vec2(0.5f, 0.5f))) * smoothstep(0.5f, 0.95f, length(q));
            const float v = 0.015f + 0.09f * (1.f - smoothstep(0.f, 0.35f, depth)) + 0.1f * wall;
            return Rgba{v, v * 0.95f, v * 0.9f, coverage(length(p - c) - hole)};
        });
        return canvas.toTexture("pocket", kSize);
    });
}

}  // namespace art
