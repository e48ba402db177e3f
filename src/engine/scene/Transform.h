#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace engine {

class GameObject;

/// The next stamp of a transform write; stamps only grow.
std::uint64_t nextPoseStamp();
/// The stamp of the latest transform write anywhere.
std::uint64_t latestPoseStamp();

/// A value of a transform that remembers when it last changed, so that readers of a pose
/// (the physics world) need to look again only when its stamp is newer than their last
/// look. Every write that changes the value, whole or by `+=`, `-=`, `*=`, takes a new
/// stamp; writing the value it already has does not.
template <class T>
class Stamped : public T {
public:
    Stamped() = default;
    Stamped(const T& value) : T(value) {}
    Stamped(const Stamped& other) = default;
    Stamped& operator=(const Stamped& other) { return *this = static_cast<const T&>(other); }
    Stamped& operator=(const T& value) {
        const bool same = static_cast<const T&>(*this) == value;
        T::operator=(value);  // even when equal: a zero may change its sign
        if (!same) stamp_ = nextPoseStamp();
        return *this;
    }
    template <class U>
    Stamped& operator+=(const U& u) {
        return *this = static_cast<const T&>(*this) + u;
    }
    template <class U>
    Stamped& operator-=(const U& u) {
        return *this = static_cast<const T&>(*this) - u;
    }
    template <class U>
    Stamped& operator*=(const U& u) {
        return *this = static_cast<const T&>(*this) * u;
    }
    std::uint64_t stamp() const { return stamp_; }

private:
    std::uint64_t stamp_ = nextPoseStamp();
};

/// Position, rotation and scale of a scene object, local to its parent. World values are
/// derived through the parent chain on every read, so they are always current.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Stamped<Vec3> localPosition;
    Stamped<Quat> localRotation;
    Stamped<Vec3> localScale = Vec3::one();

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

    /// The newest stamp of a write to this transform's local values, its parent's or any
    /// further up, or of a change of parent: when it is not newer than `latestPoseStamp()`
    /// read at some moment, the world pose and scale are what they were then.
    std::uint64_t poseStamp() const;

private:
    friend class GameObject;
    friend class Runtime;
    GameObject& owner_;
    /// A child is always destroyed with its parent, so the parent outlives this pointer;
    /// parent look-ups run for every transform read and stay cheap.
    GameObject* parent_ = nullptr;
    std::uint64_t parentStamp_ = nextPoseStamp();  ///< of the last change of parent
    std::vector<Ref<GameObject>> children_;
};

}  // namespace engine
