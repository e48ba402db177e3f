#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {

/// Surface look shared by renderers: a main texture with offset and scale, and a tint.
struct Material {
    std::string name;
    std::shared_ptr<Texture> mainTexture;
    Color color;
    Vec2 mainTextureOffset;
    Vec2 mainTextureScale{1, 1};
    /// Only "_MainTex" exists; other names are ignored.
    void SetTextureOffset(const std::string& property, Vec2 offset) {
        if (property == "_MainTex") mainTextureOffset = offset;
    }
};

/// Draw order: renderers sort by sorting layer (in the order registered with
/// `setSortingLayers`), then by `sortingOrder`, then farther (larger z) first.
struct SortingLayers {
    static void set(std::vector<std::string> namesBackToFront);
    static int index(const std::string& name);  ///< unknown names sort as "Default"
};

class Renderer : public Component {
public:
    /// Which of the renderers below this is, so the draw walks need no cast.
    enum class Kind : unsigned char { Sprite, Mesh, Line };
    const Kind kind;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    /// Every enabled renderer of an active object, the objects in creation order and each
    /// one's renderers in its component order. Found again when the scene's make-up changes
    /// (`sceneRevision`), so a still scene walks nothing.
    static const std::vector<Renderer*>& enabledInScene();

protected:
    explicit Renderer(Kind k) : kind(k) {}
};

/// A flat picture centred on its object, `size` scene units before the object's scale,
/// tinted by `color`; without a picture it fills its rectangle with `color`.
class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() : Renderer(Kind::Sprite) {}
    std::shared_ptr<Texture> sprite;
    Color color;
    Vec2 size{1, 1};
    bool flipX = false;
};

/// A textured mesh. Spheres map the material's texture as an equirectangular picture and
/// turn with the object's rotation (pool balls); quads show it flat, with the material's
/// texture offset and scale (the picture repeats).
///
/// Sphere pictures: in the object's own axes a unit direction d shows the texel at column
/// (atan2(d.z, d.x) + pi) / 2pi and row (pi/2 - asin(d.y)) / pi of the picture (poles on y,
/// longitude 0 at +x in the middle column, row 0 at +y). With no rotation the camera sees the
/// face around -z.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() : Renderer(Kind::Mesh) {}
    enum class Shape { Sphere, Quad } shape = Shape::Sphere;
    std::shared_ptr<Material> material = std::make_shared<Material>();
    float radius = 0.5f;  ///< sphere radius before the object's scale
    Vec2 size{1, 1};      ///< quad size before the object's scale
    /// Spheres: a picture laid flat over the disc, unturned (highlight and rim shading).
    /// With one the sphere itself is shaded only lightly.
    std::shared_ptr<Texture> overlay;
};

/// A polyline with a width, in world space or in its object's local space.
class LineRenderer : public Renderer {
public:
    LineRenderer() : Renderer(Kind::Line) {}
    std::vector<Vec3> positions;
    float width = 0.05f;
    Color color;
    std::shared_ptr<Material> material;  ///< its colour tints the line when set
    bool useWorldSpace = true;
    bool loop = false;
    void setPosition(int index, const Vec3& p) {
        if (index >= static_cast<int>(positions.size())) positions.resize(index + 1);
        positions[index] = p;
    }
    void setPositionCount(int n) { positions.resize(n); }
};

/// The orthographic camera looking along +Z (so smaller z is nearer), y up on screen.
class Camera : public Component {
public:
    float orthographicSize = 5.f;  ///< half the view height in scene units
    Color backgroundColor{0.1f, 0.1f, 0.1f, 1};

    /// The camera tagged "MainCamera" (the first one found), or nullptr. The one found is
    /// kept while the scene's make-up stays the same and it keeps its tag.
    static Camera* main();
    /// Screen pixels (origin bottom-left) to the scene; `screen.z` is the depth in front of
    /// the camera, as in the usual game-engine convention.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    float pixelsPerUnit() const;
};

/// The screen (window, offscreen target or headless size) in pixels.
class Screen {
public:
    static int width();
    static int height();
    /// Keeps the display on while the game runs.
    static void setNeverSleep(bool on);
    static bool neverSleep();
};

}  // namespace engine
