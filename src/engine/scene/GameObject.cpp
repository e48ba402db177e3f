/*
 * Keeps scene objects' activation, component lists and named calls, and passes creation,
 * destruction, delayed calls and coroutines on to the current Runtime. Activation is worked out
 * lazily: a change raises a shared counter that makes stored answers stale, and
 * propagateActivation then walks down the tree reporting the new state. Component sends OnEnable
 * and OnDisable in pairs by remembering which went last. Hooks and named methods may change the
 * scene while they run, hence the copies and repeated checks around them.
 */
#include "engine/scene/GameObject.h"

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    return Runtime::current().createObject(std::move(name), parent);
}

void GameObject::Destroy(GameObject* object) {
    if (object) Runtime::current().destroyObject(object);
}

void GameObject::DestroyComponent(Component* component) {
    if (component) Runtime::current().destroyComponent(component);
}

void GameObject::DontDestroyOnLoad(GameObject& object) {
    // Only the topmost ancestor is marked: for C under B under A, it is A that gets the flag.
    GameObject* root = &object;
    while (GameObject* p = root->transform().parent()) root = p;
    root->persistent_ = true;
}

GameObject* GameObject::Find(std::string_view name) {
    for (const auto& o : Runtime::current().objects())
        if (!o->isDestroyed() && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& o : Runtime::current().objects())
        if (!o->isDestroyed() && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (const auto& o : Runtime::current().objects())
        if (!o->isDestroyed() && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::print("layer ", layer, " out of range for ", name);
        return;
    }
    layer_ = layer;
}

namespace {
// Starts at 1 while an object's activeKnownAt_ starts at 0, so its first query has to compute.
std::uint64_t hierarchyChanges = 1;
}  // namespace

void GameObject::hierarchyChanged() {
    ++hierarchyChanges;
    sceneChanged();
}

bool GameObject::activeInHierarchy() const {
    // An object that is off itself settles at false without asking its parent; otherwise the
    // question climbs until an ancestor has a current answer, is off, or is the root.
    if (activeKnownAt_ != hierarchyChanges) {
        const GameObject* p = transform_.parent();
        activeInHierarchy_ = activeSelf_ && (!p || p->activeInHierarchy());
        activeKnownAt_ = hierarchyChanges;
    }
    return activeInHierarchy_;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Read before activeSelf_ changes, since a stale answer would otherwise be worked out from the
    // new value. Under an inactive parent both readings are false, so nothing is announced.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    hierarchyChanged();
    if (activeInHierarchy() != wasActive) propagateActivation();
}

void GameObject::propagateActivation() {
    // The behaviours called from here may create, destroy, reparent or reorder any object:
    // the walk takes a copy of the children and re-checks each one. When a behaviour has
    // turned this object back, the nested walk has already told everyone the newer state.
    const bool active = activeInHierarchy();
    if (active)
        Runtime::current().onActivated(*this);
    else
        Runtime::current().onDeactivated(*this);
    for (const Ref<GameObject>& ref : std::vector(transform_.children())) {
        if (activeInHierarchy() != active) return;
        GameObject* child = ref.get();
        // A child that is off itself was inactive before and stays so, along with its subtree, so
        // it has no news to pass on.
        if (child && child->transform_.parent() == this && child->activeSelf_)
            child->propagateActivation();
    }
}

void GameObject::attach(std::shared_ptr<Component> component) {
    component->owner_ = this;
    // A remembered miss may be wrong once a component joins.
    lookups_.clear();
    sceneChanged();
    components_.push_back(component);
    Runtime::current().attachComponent(*this, std::move(component));
}

// Gives null both for a type not yet asked for and for a find that no longer holds. A remembered
// miss comes back as an entry whose found is null, which spares GetComponent the search.
const GameObject::Lookup* GameObject::remembered(const std::type_info& type) const {
    for (const Lookup& l : lookups_) {
        if (l.type != &type) continue;
        // Destroyed components leave the list at the end of the frame, so a find is checked
        // by address against its place before the component itself is read.
        const bool holds = !l.component || (l.index < components_.size() &&
                                            components_[l.index].get() == l.component &&
                                            !l.component->isDestroyed());
        return holds ? &l : nullptr;
    }
    return nullptr;
}

void GameObject::remember(const Lookup& lookup) const {
    // Overwriting keeps one entry per type, which remembered relies on, as it stops at the first
    // match.
    for (Lookup& l : lookups_)
        if (l.type == lookup.type) {
            l = lookup;
            return;
        }
    lookups_.push_back(lookup);
}

void GameObject::SendMessage(const std::string& method) {
    bool received = false;
    // The copy shares ownership, so a called method may add components without upsetting the loop.
    // If it destroys this object, the remaining components are skipped.
    const auto snapshot = components_;
    for (const auto& c : snapshot) {
        if (c->isDestroyed() || isDestroyed()) continue;
        if (c->callMethod(method)) received = true;
    }
    if (!received) Log::print("SendMessage ", method, " has no receiver on ", name, "; ignored");
}

// Component ---------------------------------------------------------------

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !isDestroyed() && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    sceneChanged();
    if (on)
        sendEnable();
    else
        sendDisable();
}

void Component::sendEnable() {
    if (enableSent_ || !awoken_ || !isActiveAndEnabled()) return;
    // Set before the hook, so that an OnEnable which disables its own component gets its OnDisable
    // from the nested call.
    enableSent_ = true;
    OnEnable();
}

void Component::sendDisable() {
    // Only an earlier OnEnable counts here: enabled_ may already be false by now, so
    // isActiveAndEnabled could not tell whether one was sent.
    if (!enableSent_) return;
    enableSent_ = false;
    OnDisable();
}

void Component::Invoke(const std::string& method, float delay) {
    if (!hasMethod(method)) {
        Log::print("Invoke: ", method, " is not a method of a behaviour on ", owner_->name,
                   "; ignored");
        return;
    }
    Runtime::current().invoke(*this, method, delay);
}

// Null in place of a name stands for every method.
void Component::CancelInvoke() { Runtime::current().cancelInvoke(*this, nullptr); }

void Component::CancelInvoke(const std::string& method) {
    Runtime::current().cancelInvoke(*this, &method);
}

bool Component::IsInvoking(const std::string& method) const {
    return Runtime::current().isInvoking(*this, method);
}

int Component::StartCoroutine(Coroutine routine) {
    return Runtime::current().startCoroutine(*this, std::move(routine));
}

void Component::StopCoroutine(int id) { Runtime::current().stopCoroutine(*this, id); }

void Component::StopAllCoroutines() { Runtime::current().stopAllCoroutines(*this); }

bool Component::callMethod(const std::string& name) {
    auto it = methods_.find(name);
    if (it == methods_.end()) return false;
    auto fn = it->second;  // the call may register or remove methods
    fn();
    return true;
}

void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->SetActive(active);
}

bool activeSelf(const Ref<GameObject>& object) {
    const GameObject* g = object.get();
    return g && g->activeSelf();
}

}  // namespace engine
