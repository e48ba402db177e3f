/*
 * Scales 32-bit pictures with alpha in the top byte. `halve` averages blocks of two by two texels,
 * while `resample` reaches any size in two passes, across and then down, using weights from
 * `tapsFor`. Both weigh colours by alpha, so the hidden colour of transparent texels does not
 * bleed into visible edges.
 */
#include "engine/render/sdl/Resample.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RowBands.h"

namespace engine::sdl {

namespace {

std::uint32_t channelOf(std::uint32_t p, int shift) { return (p >> shift) & 0xffu; }

/// The mean of up to four texels, colours weighted by their alpha.
std::uint32_t average(const std::uint32_t* texels, int count) {
    std::uint32_t alpha = 0, r = 0, g = 0, b = 0, plainR = 0, plainG = 0, plainB = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = texels[i], a = channelOf(p, 24);
        // One opaque red texel and three transparent black ones give pure red at alpha (255 + 2) /
        // 4 = 64, where a plain mean would darken the red.
        alpha += a;
        r += channelOf(p, 0) * a;
        g += channelOf(p, 8) * a;
        b += channelOf(p, 16) * a;
        plainR += channelOf(p, 0);
        plainG += channelOf(p, 8);
        plainB += channelOf(p, 16);
    }
    if (alpha > 0) {
        r = (r + alpha / 2) / alpha;
        g = (g + alpha / 2) / alpha;
        b = (b + alpha / 2) / alpha;
    } else {
        // When all texels are transparent the weights add up to zero, so the plain mean is taken
        // instead of dividing by it.
        r = plainR / count;
        g = plainG / count;
        b = plainB / count;
    }
    const std::uint32_t a = (alpha + count / 2) / count;
    return r | g << 8 | b << 16 | a << 24;
}

// One input texel and its share in an output texel; the shares for one output texel add up to 1.
struct Tap {
    int index;
    float weight;
};

/// For each of `to` output texels along one axis, the input texels (of `from`) it draws on.
std::vector<std::vector<Tap>> tapsFor(int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
    const float scale = float(from) / float(to);
    for (int i = 0; i < to; ++i) {
        if (scale > 1.f) {
            // Shrinking weighs each input texel by how much of it is covered. From 3 to 2 texels
            // the first output spans 0 to 1.5 and takes 2/3 of texel 0 and 1/3 of texel 1.
            const float lo = i * scale, hi = (i + 1) * scale;
            for (int j = int(lo); j < std::min(from, int(std::ceil(hi))); ++j) {
                const float w = std::min(hi, float(j + 1)) - std::max(lo, float(j));
                if (w > 0) taps[i].push_back({j, w / scale});
            }
        } else {
            // Enlarging blends the two nearest texel centres. From 2 to 4 texels, output 1 lies at
            // 0.25 and takes 0.75 of texel 0 and 0.25 of texel 1. At the borders both taps are
            // clamped to the same texel, so the weights still add up to 1.
            const float c = (i + 0.5f) * scale - 0.5f;
            const int j = int(std::floor(c));
            const float t = c - j;
            taps[i].push_back({std::clamp(j, 0, from - 1), 1 - t});
            taps[i].push_back({std::clamp(j + 1, 0, from - 1), t});
        }
    }
    return taps;
}

}  // namespace

Picture halve(const Pixels& big) {
    Picture half{std::max(1, big.width / 2), std::max(1, big.height / 2), {}};
    half.texels.resize(size_t(half.width) * half.height);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            // The clamp repeats the only column of a picture one texel wide. With an odd width
            // such as 5, the result has 2 columns, made from the first 4.
            const int x0 = std::min(2 * x, big.width - 1), x1 = std::min(2 * x + 1, big.width - 1);
            const int y0 = std::min(2 * y, big.height - 1),
                      y1 = std::min(2 * y + 1, big.height - 1);
            const std::uint32_t quad[4] = {
                big.data[size_t(y0) * big.width + x0], big.data[size_t(y0) * big.width + x1],
                big.data[size_t(y1) * big.width + x0], big.data[size_t(y1) * big.width + x1]};
            half.texels[size_t(y) * half.width + x] = average(quad, 4);
        }
    }
    return half;
}

Picture resample(const Pixels& src, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    return resample(src, width, height, {0, 0, width, height});
}

Picture resample(const Pixels& src, int width, int height, Window window) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int x0 = std::clamp(window.x, 0, width), y0 = std::clamp(window.y, 0, height);
    // The window is cut to the output: x = -10 with a width of 30 leaves 20 columns from 0.
    const int w = std::clamp(window.x + window.width, x0, width) - x0;
    const int h = std::clamp(window.y + window.height, y0, height) - y0;
    Picture out{w, h, std::vector<std::uint32_t>(size_t(w) * h)};
    if (w == 0 || h == 0) return out;
    // The taps are worked out for the full size, not the window, so a window shows the same texels
    // as that part of a full resample.
    const auto across = tapsFor(src.width, width);
    const auto down = tapsFor(src.height, height);
    // Only the source rows the window draws on are filtered across.
    int firstRow = src.height, endRow = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (const Tap& t : down[y]) {
            firstRow = std::min(firstRow, t.index);
            endRow = std::max(endRow, t.index + 1);
        }
    }
    // Premultiplied floats, so averaging weighs each colour by how much of it shows.
    std::vector<float> rows(size_t(w) * size_t(std::max(endRow - firstRow, 0)) * 4, 0.f);
    // Each band writes only the rows it is given. The second pass reads these sums, so it can
    // start only when this one is complete.
    inBands(firstRow, endRow, w, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < w; ++x) {
                float* row = &rows[(size_t(y - firstRow) * w + x) * 4];
                for (const Tap& t : across[x0 + x]) {
                    const std::uint32_t p = src.data[size_t(y) * src.width + t.index];
                    const float a = float(channelOf(p, 24)) / 255.f;
                    const float pre[4] = {float(channelOf(p, 0)) * a, float(channelOf(p, 8)) * a,
                                          float(channelOf(p, 16)) * a, a};
                    for (int c = 0; c < 4; ++c) row[c] += pre[c] * t.weight;
                }
            }
        }
    });
    inBands(0, h, w, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < w; ++x) {
                float v[4] = {0, 0, 0, 0};
                for (const Tap& t : down[y0 + y])
                    for (int c = 0; c < 4; ++c)
                        v[c] += rows[(size_t(t.index - firstRow) * w + x) * 4 + c] * t.weight;
                // Dividing by the alpha undoes the premultiplication; a fully transparent texel
                // gets colour 0 instead of a division by zero.
                const float a = std::clamp(v[3], 0.f, 1.f);
                auto colour = [&](float pm) {
                    return std::uint32_t(std::clamp(a > 0 ? pm / a : 0.f, 0.f, 255.f) + 0.5f);
                };
                out.texels[size_t(y) * w + x] = colour(v[0]) | colour(v[1]) << 8 |
                                                colour(v[2]) << 16 |
                                                std::uint32_t(a * 255.f + 0.5f) << 24;
            }
        }
    });
    return out;
}

}  // namespace engine::sdl
