#pragma once

#include <cassert>
#include <memory>

namespace engine {

/// A reference to a scene object or component that knows when its target is gone.
/// The scene owns objects; everyone else holds a Ref. A destroyed target reads as null at
/// once, even before the end of the frame removes it.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) ptr_ = std::static_pointer_cast<T>(target->sharedFromThis());
    }
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    /// The target, or nullptr when it was never set or has been destroyed.
    T* get() const {
        T* t = ptr_.lock().get();
        return t && !t->isDestroyed() ? t : nullptr;
    }
    T* operator->() const {
        T* t = get();
        assert(t && "dereferencing a Ref whose target is gone");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    /// True when it was set once and its target has since gone.
    bool expired() const { return get() == nullptr; }

    const std::weak_ptr<T>& weak() const { return ptr_; }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace engine
