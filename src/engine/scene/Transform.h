#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace engine {

class GameObject;

/// Position, rotation and scale of a scene object, local to its parent. World values are
/// derived through the parent chain on every read, so they are always current.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::one();

    Vec3 position() const;  ///< world position
    void setPosition(const Vec3& world);
    Quat rotation() const;  ///< world rotation
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& deg) { setRotation(Quat::euler(deg)); }
    Vec3 lossyScale() const;  ///< world scale (component-wise product up the chain)

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;

    GameObject* parent() const;
    /// Re-parents; with `worldPositionStays` the world pose is kept (local values change).
    /// The object's behaviours hear of a change of activation it brings. A destroyed parent,
    /// or one under this object, is logged and ignored.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    const std::vector<Ref<GameObject>>& children() const { return children_; }
    GameObject* child(int index) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    /// The first descendant (depth first) with this name, or nullptr.
    GameObject* find(std::string_view name) const;
    /// Moves this object to the end of its parent's children (drawn last, on top).
    void setAsLastSibling();

    GameObject& gameObject() const { return owner_; }

private:
    friend class GameObject;
    friend class Runtime;
    GameObject& owner_;
    /// A child is always destroyed with its parent, so the parent outlives this pointer;
    /// parent look-ups run for every transform read and stay cheap.
    GameObject* parent_ = nullptr;
    std::vector<Ref<GameObject>> children_;
};

}  // namespace engine
