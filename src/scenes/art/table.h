#pragma once

#include <array>
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace art {

/// How one table looks. The playing area is where ball CENTRES may go: playW x playH scene
/// units centred on the table's origin (x right, y up). Long sides are the horizontal ones
/// when playW >= playH, the vertical ones when the table stands tall (playH > playW).
struct TableLook {
    float playW = 16.f;
    float playH = 8.f;
    float ballRadius = 0.25f;
    float pixelsPerUnit = 50.f;  ///< resolution of `tablePicture`
    /// The resolution the cloth's weave and the wood's grain are laid out for (0: the
    /// picture's own). A picture painted coarser shows the same pattern, its finest grain
    /// evened out as a smaller copy of the finer picture would show it.
    float grainPixelsPerUnit = 0.f;
    engine::Color felt = engine::Color::rgb255(22, 112, 64);
    engine::Color wood = engine::Color::rgb255(112, 58, 28);
};

/// One pocket: the hole is the circle of `radius` around `centre`.
struct Pocket {
    engine::Vec2 centre;
    float radius = 0.f;
    bool corner = false;
};

/// One cushion: the rubber between two pockets. `noseStart`-`noseEnd` is the line the balls
/// touch (the playing area's edge pushed out by one ball radius); the rubber reaches
/// `cushionWidth` outward from it, to the rail. The jaws are `noseEnd`-`backEnd` and
/// `backStart`-`noseStart`: the faces angled into the pockets. `outline` lists the four
/// corners in order (noseStart, noseEnd, backEnd, backStart).
struct Cushion {
    engine::Vec2 noseStart, noseEnd, backEnd, backStart;
    engine::Vec2 inward;  ///< unit normal from the rubber toward the playing area
    std::array<engine::Vec2, 4> outline() const { return {noseStart, noseEnd, backEnd, backStart}; }
};

/// Where everything of a table lies, in scene units relative to the table's centre, so the
/// colliders the scene builds match the picture exactly.
///
/// - Cushion noses: x = +-noseHalf.x and y = +-noseHalf.y, where noseHalf = play / 2 + r.
/// - Rubber: from the nose outward by `cushionWidth` (1.5 r). Rails (wood): from there
///   outward by `railWidth` (3.5 r) to `outerHalf`, the edge of the picture.
/// - Corner pockets: radius 1.9 r, centred 0.2 r outside the corner of the nose lines on
///   both axes; each cushion stops 2.6 r short of the nose corner (a mouth of 3.7 r).
/// - Middle pockets (on the long sides): radius 1.7 r, centred 0.5 r outside the nose line
///   at its middle; the cushions stop 1.75 r either side of it (a mouth of 3.5 r).
/// - Pockets are listed clockwise as seen on screen from the top-left corner: wide tables
///   TL, top middle, TR, BR, bottom middle, BL; tall tables TL, TR, right middle, BR, BL,
///   left middle. Cushion i runs from pocket i to pocket i + 1 (mod 6).
/// - A box collider per cushion: centre (noseStart + noseEnd) / 2 - inward * cushionWidth / 2,
///   extent |noseEnd - noseStart| along the nose by `cushionWidth`; the jaws may get thin
///   boxes of their own.
struct TableGeometry {
    engine::Vec2 noseHalf;
    engine::Vec2 outerHalf;
    float cushionWidth = 0.f;
    float railWidth = 0.f;
    bool tall = false;
    std::array<Pocket, 6> pockets;
    std::array<Cushion, 6> cushions;
};

TableGeometry tableGeometry(const TableLook& look);

/// The whole table: felt, cushions, wooden rails with sights, pockets. 2 * outerHalf scene
/// units at `look.pixelsPerUnit`, its centre on the table's origin (its `pixelsPerUnit`
/// is set to match).
std::shared_ptr<engine::Texture> tablePicture(const TableLook& look);
/// The same table painted at `width` x `height` pixels (each side at most 4096), the
/// resolution taken from the width; `look.pixelsPerUnit` is not used.
std::shared_ptr<engine::Texture> tablePicture(const TableLook& look, int width, int height);

/// The floor round a table, seen from above: dark boards lit by the table's lamp near the
/// table, with the table's soft shadow under its rails, fading into `dark` (the room beyond
/// the light) at the picture's edges. `half` scene units either side of the table's centre
/// at `pixelsPerUnit` (set on the picture); the table's wood reaches `tableHalf`.
std::shared_ptr<engine::Texture> roomPicture(engine::Vec2 half, engine::Vec2 tableHalf,
                                             float pixelsPerUnit, engine::Color dark);

/// Cloth alone: lit softly in the middle, darker toward the edges, with a fine grain.
std::shared_ptr<engine::Texture> feltTexture(engine::Color felt, int width, int height);
/// A varnished wooden board, its grain running along the width.
std::shared_ptr<engine::Texture> railTexture(int width, int height, engine::Color wood);
/// A mother-of-pearl sight set into the rail (32 x 32, transparent around it).
std::shared_ptr<engine::Texture> diamond();
/// A pocket seen from above: a deep hole in a leather rim (128 x 128, transparent outside).
std::shared_ptr<engine::Texture> pocketTexture();

}  // namespace art
