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
/// that covers that share of a turn. The cuts have one-pixel soft edges. Only `shown` of it
/// is painted: the part of the `width` x `height` rectangle that lies on the screen.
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
    Window shown;
    bool operator==(const FlatLook&) const = default;
};

/// The part of the picture, at `width` x `height`, that `look.shown` shows (mirrored with it).
Window pictureWindow(const FlatLook& look);
/// Paints `look.shown` of `look` into `out`; `sized` is `pictureWindow(look)` of its picture
/// at `width` x `height` (nullptr: none), at `alpha` of the tint's opacity.
void paintFlat(const FlatLook& look, const Picture* sized, Painted& out, float alpha = 1);

}  // namespace engine::sdl
