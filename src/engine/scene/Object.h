#pragma once

#include <cstdint>
#include <memory>

namespace engine {

/// Base of everything the scene owns (objects and their components). Shared ownership lives
/// with the scene; `Ref` holds the weak side.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    std::shared_ptr<Object> sharedFromThis() { return shared_from_this(); }
    /// Set by Destroy; look-ups and Refs stop seeing the object at once.
    bool isDestroyed() const { return destroyed_; }
    /// Creation sequence number: a stable order for dispatch among equals.
    std::uint64_t serial() const { return serial_; }

protected:
    Object();

private:
    friend class Runtime;
    friend class GameObject;
    bool destroyed_ = false;
    std::uint64_t serial_;
};

/// Grows on every change of the scene's make-up: an object or component made or destroyed
/// (or removed at the end of a frame), an object shown, hidden, re-parented or moved among its
/// siblings, a component enabled or disabled. A walk over the scene (what is drawn, the
/// interface's order) may keep its answer while this stays the same; what it reads of the
/// members found (poses, looks, sorting orders) it must still read every time.
std::uint64_t sceneRevision();
void sceneChanged();

}  // namespace engine
