#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/scene/Object.h"
#include "engine/time/Coroutine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

/// Base of every behaviour and engine component attached to a scene object.
///
/// Set-up runs in two steps: `Awake` when the object is created (for a scene being loaded,
/// once the whole scene exists, so every Awake of a scene runs before any Start) and `Start`
/// just before the component's first frame tick. Within each step the scene's execution
/// order decides (see Runtime::setExecutionOrder), then creation order. Hooks only run while
/// the component is enabled and its object is active in the hierarchy.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void Start() {}
    /// Frame tick. A type that keeps this empty one is found on its first call and not
    /// called again.
    virtual void Update() { untickedHooks_ |= kNoUpdate; }
    /// Physics tick, before the physics step; left alone like Update.
    virtual void FixedUpdate() { untickedHooks_ |= kNoFixedUpdate; }
    virtual void OnDestroy() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}

    /// Contact begins between one of this object's colliders and another solid collider.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}  ///< `other` is the collider met
    virtual void OnTriggerStay(Collider&) {}   ///< every physics tick while they overlap
    virtual void OnTriggerExit(Collider&) {}

    /// Pointer on this object's collision shape (front-most shape under the pointer only).
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}  ///< every frame of a press that began on this shape
    virtual void OnMouseUp() {}    ///< that press ends, wherever the pointer is
    virtual void OnMouseOver() {}  ///< every frame a held pointer is over this shape

    /// Delayed call of a registered method by name after `delay` seconds of game time.
    /// An unregistered name is logged and ignored.
    void Invoke(const std::string& method, float delay);
    void CancelInvoke();  ///< every pending delayed call of this component
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;

    /// Starts a timed sequence owned by this component: it runs at once up to its first
    /// wait, and ends when the component is destroyed or its object deactivated.
    int StartCoroutine(Coroutine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();

    /// Calls the method registered under `name`; false when there is none.
    bool callMethod(const std::string& name);
    bool hasMethod(const std::string& name) const { return methods_.count(name) != 0; }

protected:
    Component() = default;
    /// Makes a method reachable by name (delayed calls, messages, button wiring).
    void registerMethod(const std::string& name, std::function<void()> fn) {
        methods_[name] = std::move(fn);
    }
    template <class T>
    void registerMethod(const std::string& name, void (T::*fn)()) {
        T* self = static_cast<T*>(this);
        methods_[name] = [self, fn] { (self->*fn)(); };
    }

private:
    friend class GameObject;
    friend class Runtime;
    /// OnEnable and OnDisable come in pairs and follow the component's state, however the
    /// walks that send them nest: each is sent only when the state it announces is new.
    void sendEnable();
    void sendDisable();

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool enableSent_ = false;  ///< OnEnable was sent and OnDisable not yet
    bool awoken_ = false;
    bool started_ = false;
    int order_ = 0;
    enum : unsigned char { kNoUpdate = 1, kNoFixedUpdate = 2 };
    unsigned char untickedHooks_ = 0;  ///< the ticks this type leaves to the base
    std::unordered_map<std::string, std::function<void()>> methods_;
};

/// Base for game behaviours; the same as Component, named for readability.
using Behaviour = Component;

}  // namespace engine
