/*
 * Paints balls on the processor, pixel by pixel, as a lit sphere with an optional wrapped picture
 * and an optional flat overlay. `draw` fetches the pixels of both pictures at about the size they
 * are shown, describes the look in a key and passes the cache that key with a callback to
 * `shadeBall`. Whatever `shadeBall` reads that can alter its pixels must therefore be reflected in
 * the key.
 */
#include "engine/render/sdl/BallPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
/// Towards the light, in view space (x right, y up, -z towards the viewer): top left, in front.
const Vec3 kLight = Vec3(-0.45f, 0.55f, -0.7f).normalized();

struct Texel {
    float r, g, b, a;
};

Texel unpack(std::uint32_t p) {
    // Textures hold red in the lowest byte, while `packArgb` below writes blue there, so the two
    // are not each other's inverse.
    return {float(p & 0xffu), float(p >> 8 & 0xffu), float(p >> 16 & 0xffu), float(p >> 24)};
}

/// Bilinear sample at texel coordinates (u, v), 0.5 being the middle of the first texel.
/// With `wrap` columns go round (longitude); otherwise, like rows, they stop at the edges.
Texel sample(const Pixels& picture, float u, float v, bool wrap) {
    const float fu = std::floor(u), fv = std::floor(v);
    const float tu = u - fu, tv = v - fv;
    const int w = picture.width, h = picture.height;
    int x0 = int(fu), x1 = x0 + 1;
    if (wrap) {
        // The remainder of a negative number is negative in C++, hence the second one: in a
        // picture 8 wide, column -1 becomes 7 and its right neighbour 0, which closes the seam.
        x0 = ((x0 % w) + w) % w;
        x1 = (x0 + 1) % w;
    } else {
        x0 = std::clamp(x0, 0, w - 1);
        x1 = std::clamp(x1, 0, w - 1);
    }
    const int y0 = std::clamp(int(fv), 0, h - 1), y1 = std::clamp(int(fv) + 1, 0, h - 1);
    const Texel a = unpack(picture.data[size_t(y0) * w + x0]);
    const Texel b = unpack(picture.data[size_t(y0) * w + x1]);
    const Texel c = unpack(picture.data[size_t(y1) * w + x0]);
    const Texel d = unpack(picture.data[size_t(y1) * w + x1]);
    auto mix = [&](float p, float q, float s, float t) {
        // Mixes along the upper and the lower row by `tu`, then between the two by `tv`.
        return (p * (1 - tu) + q * tu) * (1 - tv) + (s * (1 - tu) + t * tu) * tv;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
            mix(a.a, b.a, c.a, d.a)};
}

bool usable(const Pixels& p) { return p.width > 0 && p.height > 0 && p.data; }

std::uint32_t packArgb(float r, float g, float b, float a) {
    // Clamped before the half is added for rounding, so the largest value is 255.5, which
    // truncates to 255 and cannot spill into the next channel.
    auto c = [](float v) { return std::uint32_t(std::clamp(v, 0.f, 255.f) + 0.5f); };
    return c(b) | c(g) << 8 | c(r) << 16 | c(a) << 24;
}

}  // namespace

// The margin of one pixel leaves room for the soft edge. A centre at 20.3 with radius 5 puts the
// corner at 14, and the 13 pixels of `shadeBall` reach to 27, past the edge at 25.3.
SDL_Point ballCorner(const SphereLook& look) {
    const float radius = std::max(look.radius, 0.f);
    return {int(std::floor(look.centre.x - radius - 1)),
            int(std::floor(look.centre.y - radius - 1))};
}

void shadeBall(const SphereLook& look, const Pixels& picture, const Pixels& overlay, Painted& out) {
    const float radius = std::max(look.radius, 0.f);
    const SDL_Point corner = ballCorner(look);
    const int size = int(std::ceil(2 * radius + 3));
    out.reset(size, size);
    if (radius <= 0) return;
    // The centre and the disc's square relative to the picture's first pixel.
    const float cx = look.centre.x - corner.x, cy = look.centre.y - corner.y;
    const float squareLeft = cx - radius, squareTop = cy - radius;

    // Columns of the view-to-ball rotation: a view direction n lands on the ball's own
    // surface at n.x * toX + n.y * toY + n.z * toZ.
    const Quat toLocal = look.rotation.inverse();
    // A rotation is linear, so turning the three axes once replaces a quaternion product for each
    // pixel.
    const Vec3 toX = toLocal * Vec3{1, 0, 0}, toY = toLocal * Vec3{0, 1, 0},
               toZ = toLocal * Vec3{0, 0, 1};
    const bool textured = usable(picture), overlaid = usable(overlay);
    const float tr = look.tint.r, tg = look.tint.g, tb = look.tint.b;
    const float ta = clampf(look.tint.a, 0, 1);
    for (int j = 0; j < size; ++j) {
        // Samples at the pixel's middle, in units of the radius. The sign flips because rows run
        // downwards and view space has y up.
        const float y = -(j + 0.5f - cy) / radius;
        for (int i = 0; i < size; ++i) {
            const float x = (i + 0.5f - cx) / radius;
            float r2 = x * x + y * y;
            // Fades over one pixel across the rim: with radius 10, a pixel 10 from the centre is
            // half covered and one at 10.25 a quarter.
            const float coverage = clampf(radius + 0.5f - std::sqrt(r2) * radius, 0, 1);
            if (coverage <= 0) continue;
            // Pixels of the soft edge just outside the disc take the silhouette's colour.
            const float toRim = r2 > 1 ? 1 / std::sqrt(r2) : 1;
            // Outside the disc 1 - r2 would be negative and its root not a number.
            r2 = std::min(r2, 1.f);
            const Vec3 n{x * toRim, y * toRim, -std::sqrt(1 - r2)};
            // `shading` blends between flat and lit: at 0 the light is 1 everywhere, at 1 it falls
            // to 0.32 on the side turned away, and at 0.5 to 0.66 there. The cap holds the
            // brightest spot, 1.10 before it, at the plain colour.
            const float light =
                std::min(1.f, 1 - look.shading +
                                  look.shading * (0.32f + 0.78f * std::max(0.f, dot(n, kLight))));
            // White leaves the tint alone as the colour of a ball without a picture.
            Texel t{255, 255, 255, 255};
            if (textured) {
                const Vec3 d = toX * n.x + toY * n.y + toZ * n.z;
                // Longitude to column: unturned, the middle of the ball faces -z, so atan2 gives
                // -pi/2 and a picture 256 wide is read a quarter across, at 64 - 0.5 = 63.5. The
                // half matches `sample`, which takes whole numbers as texel middles.
                const float u = (std::atan2(d.z, d.x) + kPi) / (2 * kPi) * picture.width - 0.5f;
                const float v =
                    (kPi / 2 - std::asin(clampf(d.y, -1, 1))) / kPi * picture.height - 0.5f;
                t = sample(picture, u, v, true);
            }
            float r = t.r * tr * light, g = t.g * tg * light, b = t.b * tb * light;
            if (overlaid) {
                // Taken from the position in the disc's square rather than from `d`, so the
                // overlay stays put while the ball turns.
                const float u = (i + 0.5f - squareLeft) / (2 * radius) * overlay.width - 0.5f;
                const float v = (j + 0.5f - squareTop) / (2 * radius) * overlay.height - 0.5f;
                const Texel o = sample(overlay, u, v, false);
                // The overlay covers the lit colour by its own alpha and is neither tinted nor
                // shaded; the ball's final alpha ignores it.
                const float k = o.a / 255.f;
                r = o.r * k + r * (1 - k);
                g = o.g * k + g * (1 - k);
                b = o.b * k + b * (1 - k);
            }
            out.pixels[size_t(j) * size + i] = packArgb(r, g, b, t.a * ta * coverage);
        }
    }
}

void BallPainter::draw(MeshRenderer& mesh, const SphereLook& look) {
    const std::shared_ptr<Texture> texture = mesh.material ? mesh.material->mainTexture : nullptr;
    // Across the middle of the ball one turn of the picture spans 2 pi radii.
    const Pixels picture = texture ? pictures_.pixels(texture, 2 * kPi * look.radius) : Pixels{};
    // A picture that is set but yields no pixels draws nothing, where a ball without one is
    // painted in its plain tint. A missing overlay is merely skipped.
    if (texture && picture.width == 0) return;
    const Pixels overlay =
        mesh.overlay ? pictures_.pixels(mesh.overlay, 2 * look.radius) : Pixels{};

    const SDL_Point corner = ballCorner(look);
    Look key;
    // Only the offset within the square enters the key, so moving by whole pixels leaves it equal:
    // with radius 5, centres at 20.25 and 25.25 both give 6.25. The corner is passed separately.
    key.inSquare = {look.centre.x - corner.x, look.centre.y - corner.y};
    key.radius = look.radius;
    key.rotation = look.rotation;
    key.tint = look.tint;
    key.shading = look.shading;
    key.picture = texture.get();
    key.overlay = mesh.overlay.get();
    // The pixels are requested for a shown width, so the address alone would not tell two sizes of
    // one picture apart.
    key.pictureWidth = picture.width;
    key.overlayWidth = overlay.width;
    // The factor keeps the two versions from trading places: 1 and 2 give another sum than 2 and
    // 1.
    key.versions =
        (texture ? texture->version : 0) * 1000003u + (mesh.overlay ? mesh.overlay->version : 0);
    cache_.draw(mesh, key, corner, [&](Painted& out) { shadeBall(look, picture, overlay, out); });
}

}  // namespace engine::sdl
