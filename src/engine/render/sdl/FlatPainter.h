#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/render/sdl/PaintedCache.h"
#include "engine/render/sdl/Resample.h"

namespace engine::sdl {

/// An interface image or an unturned sprite as it is painted: `width` x `height` pixels of
/// its picture (or plain white) times `tint`, mirrored as asked, cut to corners rounded by
/// `cornerRadius` pixels and, with `fill` below 1, to the clockwise sweep from 12 o'clock
/// that covers that share of a turn. The cuts have one-pixel soft edges.
struct FlatLook {
    int width = 0;
    int height = 0;
    Color tint;
    float cornerRadius = 0;
    float fill = 1;
    bool mirrorX = false;
    bool mirrorY = false;
    const Texture* picture = nullptr;
    std::uint64_t version = 0;
    bool operator==(const FlatLook&) const = default;
};

/// Paints `look`; `sized` is its picture at `width` x `height` (nullptr: none).
void paintFlat(const FlatLook& look, const Picture* sized, Painted& out);

}  // namespace engine::sdl
