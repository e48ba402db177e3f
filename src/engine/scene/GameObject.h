#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {

/// A scene object: name, tag, layer, activation, a transform and components. The running
/// scene owns it; hold it through `Ref<GameObject>` across frames.
class GameObject : public Object {
public:
    /// Creates an object in the running scene (inactive objects' components wait to Awake
    /// until activated). During a scene load the Awake calls wait for the whole scene.
    static GameObject& Create(std::string name = "GameObject", GameObject* parent = nullptr);
    /// Marks the object and its children destroyed now; they are removed at the end of
    /// the frame. Safe to call twice and on nullptr.
    static void Destroy(GameObject* object);
    /// Keeps the (root) object across scene loads.
    static void DontDestroyOnLoad(GameObject& object);

    /// Active objects only.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    bool compareTag(std::string_view t) const { return tag == t; }

    int layer() const { return layer_; }
    void setLayer(int layer);  ///< 0 to 31

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and under active parents. The answer is kept until any object is shown,
    /// hidden or re-parented, so the frame's many calls walk no parent chain.
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    /// The first live component that is a `T`. The answer is remembered per type until it no
    /// longer holds, so a lookup repeated every frame costs no cast.
    template <class T>
    T* GetComponent() const {
        if (const Lookup* known = remembered(typeid(T))) return static_cast<T*>(known->found);
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (auto* t = dynamic_cast<T*>(c); t && !c->isDestroyed()) {
                remember({&typeid(T), c, t, i});
                return t;
            }
        }
        remember({&typeid(T), nullptr, nullptr, 0});
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    /// Searches this object, then its descendants depth first (active or not).
    template <class T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : transform_.children())
            if (GameObject* g = child.get())
                if (T* t = g->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    /// Removes one component at the end of the frame.
    static void DestroyComponent(Component* component);

    /// Calls `method` on every component of this object that registered it. A method no
    /// component knows is logged and ignored.
    void SendMessage(const std::string& method);

    bool persistent() const { return persistent_; }

private:
    friend class Runtime;
    friend class Transform;
    explicit GameObject(std::string name);
    void attach(std::shared_ptr<Component> component);

    /// A remembered GetComponent answer: `component` at `index` of the list, or none
    /// (nullptr) of the type. `found` is the component as the type asked for.
    struct Lookup {
        const std::type_info* type;
        const Component* component;
        void* found;
        std::size_t index;
    };
    /// The answer for `type` if it still holds: a miss holds until a component is attached,
    /// a find while that component is in its place and not destroyed.
    const Lookup* remembered(const std::type_info& type) const;
    void remember(const Lookup& lookup) const;
    /// Tells this object's components, then its children's, the object's new state in the
    /// hierarchy; safe to repeat, since only news are sent.
    void propagateActivation();
    /// Tells every object that some object's place or activation in the hierarchy changed.
    static void hierarchyChanged();

    Transform transform_{*this};
    std::vector<std::shared_ptr<Component>> components_;
    mutable std::vector<Lookup> lookups_;  ///< forgotten whenever a component is attached
    int layer_ = 0;
    bool activeSelf_ = true;
    mutable bool activeInHierarchy_ = true;
    mutable std::uint64_t activeKnownAt_ = 0;  ///< the hierarchy's change count when it was
    bool persistent_ = false;
};

/// Shows or hides the object `object` names; nothing when it is gone.
void setActive(const Ref<GameObject>& object, bool active);
/// Whether the object `object` names is set active itself; false when it is gone.
bool activeSelf(const Ref<GameObject>& object);

}  // namespace engine
