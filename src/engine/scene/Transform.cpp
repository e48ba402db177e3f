/*
 * Derives world position, rotation and scale by recursing through the parents on every read, and
 * turns world values written back into local ones. Nothing is cached, so moving an ancestor needs
 * no update of its descendants. Changed local values and changes of parent take stamps from one
 * shared counter, which lets a reader tell whether a pose may have moved. Re-parenting keeps two
 * sides in step: the `parent_` pointer here and the `children_` list of the parent.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
std::uint64_t poseStamps = 0;
}  // namespace

std::uint64_t nextPoseStamp() { return ++poseStamps; }
std::uint64_t latestPoseStamp() { return poseStamps; }

GameObject* Transform::parent() const { return parent_; }

// Takes the maximum over the whole chain because a move of any ancestor moves this object too:
// with own stamps up to 5 and a parent moved at 9, the result is 9. `parentStamp_` covers a move
// under a parent whose own stamps are older.
std::uint64_t Transform::poseStamp() const {
    std::uint64_t newest = 0;
    for (const Transform* t = this; t; t = t->parent_ ? &t->parent_->transform() : nullptr)
        newest = std::max({newest, t->localPosition.stamp(), t->localRotation.stamp(),
                           t->localScale.stamp(), t->parentStamp_});
    return newest;
}

Vec3 Transform::position() const {
    const GameObject* p = parent();
    if (!p) return localPosition;
    return p->transform().transformPoint(localPosition);
}

void Transform::setPosition(const Vec3& world) {
    const GameObject* p = parent();
    localPosition = p ? p->transform().inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    const GameObject* p = parent();
    if (!p) return localRotation;
    return p->transform().rotation() * localRotation;
}

// World rotation is parent times local, so the local one is the parent's inverse times world, in
// that order. Normalizing keeps rounding errors out of the stored value.
void Transform::setRotation(const Quat& world) {
    const GameObject* p = parent();
    localRotation = p ? (p->transform().rotation().inverse() * world).normalized() : world;
}

Vec3 Transform::lossyScale() const {
    const GameObject* p = parent();
    if (!p) return localScale;
    const Vec3 s = p->transform().lossyScale();
    return {s.x * localScale.x, s.y * localScale.y, s.z * localScale.z};
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    const Vec3 s = lossyScale();
    return position() + rotation() * Vec3{local.x * s.x, local.y * s.y, local.z * s.z};
}

// Undoes `transformPoint` in reverse order: position, rotation, then scale. Unrotated at x = 10
// with scale 2, world 16 becomes local 3. An axis of zero scale yields 0 instead of a division by
// zero.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Vec3 s = lossyScale();
    const Vec3 v = rotation().inverse() * (world - position());
    auto safe = [](float a, float b) { return b != 0 ? a / b : 0.f; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

void Transform::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent && newParent->isDestroyed()) {
        Log::print("setParent: ", newParent->name, " is destroyed; ", owner_.name,
                   " keeps its parent");
        return;
    }
    // The walk starts at the new parent itself, so parenting an object to itself is refused too. A
    // loop in the chain would make the recursive world reads endless.
    for (const GameObject* p = newParent; p; p = p->transform().parent())
        if (p == &owner_) {
            Log::print("setParent: ", newParent->name, " lies under ", owner_.name, "; ignored");
            return;
        }
    // Must be read before `parent_` changes, since they are derived through the old parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    if (GameObject* old = parent()) {
        auto& siblings = old->transform().children_;
        std::erase_if(siblings, [this](const Ref<GameObject>& r) { return r.get() == &owner_; });
    }
    parent_ = newParent;
    parentStamp_ = nextPoseStamp();
    GameObject::hierarchyChanged();
    if (newParent) newParent->transform().children_.push_back(Ref<GameObject>(&owner_));
    // The setters now convert against the new parent. World scale 6 under a parent of scale 2
    // gives local scale 3.
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        const Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3::one();
        auto safe = [](float a, float b) { return b != 0 ? a / b : 0.f; };
        localScale = {safe(worldScale.x, ps.x), safe(worldScale.y, ps.y), safe(worldScale.z, ps.z)};
    }
    // Under an inactive parent the object is inactive, and back again. The move may also
    // come in the middle of a walk that has not told the object its state yet: it is told
    // now (only news reach its behaviours).
    if (owner_.activeSelf()) owner_.propagateActivation();
}

GameObject* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index].get();
}

// A child's whole subtree is searched before its next sibling, so a grandchild under the first
// child wins over a second child of the same name.
GameObject* Transform::find(std::string_view name) const {
    for (const auto& c : children_) {
        GameObject* g = c.get();
        if (!g) continue;
        if (g->name == name) return g;
        if (GameObject* deeper = g->transform().find(name)) return deeper;
    }
    return nullptr;
}

void Transform::setAsLastSibling() {
    GameObject* p = parent();
    if (!p) return;
    auto& siblings = p->transform().children_;
    std::erase_if(siblings, [this](const Ref<GameObject>& r) { return r.get() == &owner_; });
    siblings.push_back(Ref<GameObject>(&owner_));
    sceneChanged();
}

}  // namespace engine
