/*
 * Runs the game: it keeps the lists of objects and components, takes behaviours through Awake,
 * Start, their ticks and OnDestroy, and advances the clock, physics, input, delayed calls and
 * coroutines once a frame. Destruction has two steps: the hooks run and a flag is set at once,
 * while removeDestroyed takes the entries out of the lists at the end of the frame. Scene changes
 * asked for during a frame also wait until then. Behaviour code can call back into almost any
 * method here, so walks go over copies or indexes, and flags are set before hooks are called.
 */
#include "engine/app/Runtime.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/audio/NullAudio.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/time/Time.h"
#include "engine/ui/UiInput.h"

namespace engine {

namespace {
Runtime* gCurrent = nullptr;
// Slack added to the clock before it is compared with a due time or the fixed step, so a sum that
// rounding left a hair short still counts as reached.
constexpr double kTimeEpsilon = 1e-9;
// Objects that an OnDestroy creates as the game ends go in a further pass, up to this many:
// behaviours that never stop creating cannot hang the exit.
constexpr int kTeardownPasses = 8;
}  // namespace

Runtime::Runtime(Config config) : config_(std::move(config)) {
    assert(!gCurrent && "only one Runtime at a time");
    gCurrent = this;
    physics_ = std::make_unique<PhysicsWorld>();
    if (config_.prefsPath.empty())
        prefs_ = std::make_unique<PrefsStore>("memory-prefs", FileSystem::memory());
    else
        prefs_ = std::make_unique<PrefsStore>(config_.prefsPath, FileSystem::posix());
    // audio() dereferences without a check, so a silent backend stands in until setAudio brings
    // another.
    audio_ = std::make_unique<NullAudio>();
}

Runtime::~Runtime() {
    // Behaviours see their objects go while every service still exists; the physics world
    // outlives the bodies that unregister from it.
    for (int pass = 0;; ++pass) {
        // Destroyed objects stay in objects_ until they are swept, so the living are picked out
        // anew on each pass. The copy also lets an OnDestroy append to objects_ during the walk.
        std::vector<std::shared_ptr<GameObject>> live;
        for (const auto& o : objects_)
            if (!o->isDestroyed()) live.push_back(o);
        if (live.empty()) break;
        // Passes 0 to 7 destroy what they find; pass 8 only reports what is still alive and gives
        // up.
        if (pass == kTeardownPasses) {
            Log::print("the game ends while behaviours still create objects; ", live.size(),
                       " dropped without OnDestroy");
            break;
        }
        for (const auto& o : live) destroyObject(o.get());
    }
    invocations_.clear();
    routines_.clear();
    toStart_.clear();
    updateTicks_.order.reset();
    fixedTicks_.order.reset();
    components_.clear();
    objects_.clear();
    sceneChanged();
    renderer_.reset();
    audio_.reset();
    physics_.reset();
    // Cleared last, so destructors run by the lines above can still reach current(). Members
    // destroyed after this body, prefs_ among them, no longer can.
    gCurrent = nullptr;
}

Runtime& Runtime::current() {
    assert(gCurrent && "no Runtime");
    return *gCurrent;
}

bool Runtime::exists() { return gCurrent != nullptr; }

void Runtime::setAudio(std::unique_ptr<AudioBackend> audio) {
    // The backend must not be null: the next line uses it at once.
    audio_ = std::move(audio);
    audio_->setPaused(lifecycle_.inBackground());
}
void Runtime::setRenderer(std::unique_ptr<RenderBackend> renderer) {
    renderer_ = std::move(renderer);
}
void Runtime::setScreenSize(int w, int h) {
    config_.screenWidth = w;
    config_.screenHeight = h;
}

// Objects and components ---------------------------------------------------

GameObject& Runtime::createObject(std::string name, GameObject* parent) {
    std::shared_ptr<GameObject> o(new GameObject(std::move(name)));
    objects_.push_back(o);
    sceneChanged();
    if (parent) o->transform().setParent(parent, false);
    return *o;
}

// Looks up the exact dynamic type, so an order set for a base class does not reach its derived
// types. Types without an entry get 0, and a negative order runs before them.
int Runtime::orderOf(const Component& c) const {
    auto it = executionOrder_.find(std::type_index(typeid(c)));
    return it == executionOrder_.end() ? 0 : it->second;
}

void Runtime::attachComponent(GameObject& object, std::shared_ptr<Component> component) {
    if (object.isDestroyed()) {
        Log::print("AddComponent on ", object.name,
                   " after its Destroy; the component goes with it");
        component->destroyed_ = true;
        return;
    }
    // The order is copied here once; a later setExecutionOrder does not move components already
    // attached.
    component->order_ = orderOf(*component);
    components_.push_back(component);
    ordersChanged();
    // While a scene is being built, Awake waits for flushAwakeQueue. Otherwise it runs at once on
    // an active object, and on an inactive one it waits for onActivated.
    if (sceneBuildDepth_ > 0)
        awakeQueue_.push_back(component);
    else if (object.activeInHierarchy())
        awakeComponent(*component);
}

void Runtime::awakeComponent(Component& c) {
    if (c.awoken_ || c.isDestroyed()) return;
    // Set before Awake runs, so an Awake that switches its own object off and on cannot be entered
    // twice. Queuing for Start before the call also puts this component ahead of those its Awake
    // creates.
    c.awoken_ = true;
    toStart_.push_back(std::static_pointer_cast<Component>(c.sharedFromThis()));
    c.Awake();
    c.sendEnable();
}

void Runtime::flushAwakeQueue() {
    auto queue = std::move(awakeQueue_);
    awakeQueue_.clear();
    std::vector<std::shared_ptr<Component>> live;
    for (auto& w : queue)
        if (auto c = w.lock()) live.push_back(c);
    // The stable sort keeps the queued order among components of equal order_.
    std::stable_sort(live.begin(), live.end(),
                     [](const auto& a, const auto& b) { return a->order_ < b->order_; });
    // A component queued twice, once on attaching and once on activation, wakes once, since
    // awakeComponent checks awoken_. One on an inactive object leaves the queue here and wakes
    // through onActivated.
    for (auto& c : live)
        if (!c->isDestroyed() && c->owner_->activeInHierarchy()) awakeComponent(*c);
}

// A behaviour called from these walks may turn the object back; the rest of the walk then
// has nothing left to say, since the nested walk told everyone the newer state.
void Runtime::onActivated(GameObject& object) {
    // The copy lets a hook add components to the object during the walk.
    for (auto& c : std::vector(object.components_)) {
        if (!object.activeInHierarchy()) return;
        if (c->isDestroyed()) continue;
        if (c->awoken_)
            c->sendEnable();
        else if (sceneBuildDepth_ > 0)
            awakeQueue_.push_back(c);
        else
            awakeComponent(*c);
    }
}

void Runtime::onDeactivated(GameObject& object) {
    for (auto& c : std::vector(object.components_)) {
        if (object.activeInHierarchy()) return;
        // A component that never woke was never enabled through awakeComponent, so it gets no
        // disable either.
        if (c->isDestroyed() || !c->awoken_) continue;
        // Only coroutines end here; delayed calls stay in invocations_ while the object is
        // inactive.
        stopAllCoroutines(*c);
        c->sendDisable();
    }
}

void Runtime::destroyComponent(Component* c) {
    if (!c || c->isDestroyed()) return;
    c->sendDisable();
    // Marked before OnDestroy, so a hook that destroys its own component again returns at the
    // first check. The disable above still runs with the component unmarked.
    c->destroyed_ = true;
    sceneChanged();
    if (c->awoken_) c->OnDestroy();
    // Cancelling after OnDestroy also drops delayed calls and coroutines that the hook itself
    // began.
    cancelInvoke(*c, nullptr);
    stopAllCoroutines(*c);
    anyDestroyed_ = true;
}

void Runtime::destroyObject(GameObject* object) {
    if (!object || object->isDestroyed()) return;
    // OnDisable and OnDestroy may give the object new children or components, or move its
    // children away: each pass walks a copy and takes what is still the object's, until
    // nothing of it is left alive to outlive it.
    for (bool any = true; any;) {
        any = false;
        for (const Ref<GameObject>& ref : std::vector(object->transform().children()))
            if (GameObject* child = ref.get(); child && child->transform().parent() == object) {
                destroyObject(child);
                any = true;
            }
        for (const auto& c : std::vector(object->components_))
            if (!c->isDestroyed()) {
                destroyComponent(c.get());
                any = true;
            }
    }
    // Marked after its parts, so their hooks still see a live owner. If such a hook destroys this
    // object again, the inner call finishes the job and the outer walk skips what is already gone.
    object->destroyed_ = true;
    sceneChanged();
    anyDestroyed_ = true;
}

void Runtime::removeDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    // Live objects shed their dead components, and a dead object leaves the child list of a parent
    // that survives it. This must come before objects_ is swept, because the parents are found
    // through the dead objects.
    for (auto& o : objects_) {
        if (!o->isDestroyed()) {
            std::erase_if(o->components_, [](const auto& c) { return c->isDestroyed(); });
            continue;
        }
        if (GameObject* p = o->transform().parent(); p && !p->isDestroyed()) {
            auto& siblings = p->transform().children_;
            std::erase_if(siblings, [&](const Ref<GameObject>& r) { return r.get() == nullptr; });
        }
    }
    std::erase_if(components_, [](const auto& c) { return c->isDestroyed(); });
    std::erase_if(objects_, [](const auto& o) { return o->isDestroyed(); });
    // Comes after the other sweeps, since a weak pointer expires only once the lists that share
    // ownership have let go.
    std::erase_if(toStart_, [](const auto& c) { return c.expired(); });
    ordersChanged();
    sceneChanged();
}

// Scenes -------------------------------------------------------------------

void Runtime::registerScene(const std::string& name, std::function<void()> builder) {
    scenes_[name] = std::move(builder);
}

void Runtime::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        Log::print("LoadScene: no scene named ", name, "; ignored");
        return;
    }
    // Only the name is kept, and endOfFrame does the loading; of several requests in one frame,
    // the last one wins.
    pendingScene_ = name;
}

void Runtime::loadSceneNow(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        Log::print("LoadScene: no scene named ", name, "; ignored");
        return;
    }
    for (const auto& o : std::vector(objects_)) {
        // The root's flag decides, so a child of a persistent root survives whatever its own flag
        // says. A child destroyed earlier in this walk with its parent is passed over by
        // destroyObject.
        GameObject* root = o.get();
        while (GameObject* p = root->transform().parent()) root = p;
        if (!root->persistent_) destroyObject(o.get());
    }
    removeDestroyed();
    activeScene_ = name;
    // Holds back every Awake until the builder has returned, so an Awake can find objects the
    // builder made after its own. activeScene_ already names the new scene by then.
    ++sceneBuildDepth_;
    it->second();
    --sceneBuildDepth_;
    flushAwakeQueue();
}

// Messages from the host ---------------------------------------------------

void Runtime::postMessage(const std::string& object, const std::string& method) {
    std::lock_guard lock(messagesMutex_);
    messages_.emplace_back(object, method);
}

void Runtime::processMessages() {
    std::unique_lock lock(messagesMutex_);
    if (messages_.empty()) return;
    std::deque<std::pair<std::string, std::string>> batch;
    batch.swap(messages_);
    // Released before any handler runs: a handler that posts a message would otherwise lock the
    // same mutex twice. Its message lands in the emptied queue and waits for the next frame.
    lock.unlock();
    for (const auto& [objectName, method] : batch) {
        GameObject* target = GameObject::Find(objectName);
        if (!target) {
            Log::print("host message ", method, " for unknown object ", objectName, "; dropped");
            continue;
        }
        target->SendMessage(method);
    }
}

// Delayed calls and timed sequences ----------------------------------------

void Runtime::invoke(Component& owner, const std::string& method, float delay) {
    // A negative delay counts as zero. The sequence number identifies the call and breaks ties
    // between equal due times.
    invocations_.push_back({owner.weak_from_this(), &owner, method,
                            double(Time::time()) + std::max(0.f, delay), invokeSeq_++});
}

void Runtime::cancelInvoke(Component& owner, const std::string* method) {
    // A null method cancels everything the owner has waiting. The raw pointer is only compared
    // here, not followed.
    std::erase_if(invocations_, [&](const Invocation& i) {
        return i.component == &owner && (!method || i.method == *method);
    });
}

bool Runtime::isInvoking(const Component& owner, const std::string& method) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& i) {
        return i.component == &owner && i.method == method;
    });
}

void Runtime::runInvokes() {
    // The calls due now run in due order, each taken from the list only when its turn comes:
    // a call cancelled by an earlier one this frame is gone by then. Calls added meanwhile
    // wait for the next frame.
    const double now = clock_.time + kTimeEpsilon;
    std::vector<std::pair<double, std::uint64_t>> due;
    for (const Invocation& i : invocations_)
        if (i.due <= now) due.emplace_back(i.due, i.seq);
    // Pairs sort by time, then by sequence: of two calls due at 2.0 with numbers 5 and 3, number 3
    // runs first.
    std::sort(due.begin(), due.end());
    for (const auto& [when, seq] : due) {
        auto it = std::find_if(invocations_.begin(), invocations_.end(),
                               [wanted = seq](const Invocation& i) { return i.seq == wanted; });
        if (it == invocations_.end()) continue;
        // Taken out before it runs, because the called method may add or cancel calls and so
        // invalidate the iterator. Inside the method isInvoking is already false for this call,
        // and a repeat can be queued.
        Invocation call = std::move(*it);
        invocations_.erase(it);
        auto owner = call.owner.lock();
        if (!owner || owner->isDestroyed()) continue;
        call.component->callMethod(call.method);
    }
}

int Runtime::startCoroutine(Component& owner, Coroutine routine) {
    auto r = std::make_unique<Routine>();
    r->owner = owner.weak_from_this();
    r->component = &owner;
    r->id = ++routineSeq_;
    r->co = std::move(routine);
    r->frameStarted = clock_.frameCount;
    // Routines live behind unique_ptr, so this reference holds even if the body starts others and
    // routines_ grows.
    Routine& ref = *r;
    const int id = r->id;
    routines_.push_back(std::move(r));
    // The body runs up to its first wait before the caller gets the id back.
    resumeRoutine(ref);
    return id;
}

void Runtime::resumeRoutine(Routine& r) {
    r.running = true;
    const bool alive = r.co.resume();
    r.running = false;
    // Keeps runCoroutines from resuming it again this frame, so a routine started in Update with a
    // next-frame wait really waits.
    r.lastFrame = clock_.frameCount;
    if (!alive) {
        r.dead = true;
        return;
    }
    const CoroutineWait& w = r.co.wait();
    // A wait of 0.5 s begun at time 2.0 gives 2.5. Other waits give -1, which is below any clock
    // value, so they go on next frame even while a time scale of 0 holds the timed ones.
    r.resumeAt = w.kind == CoroutineWait::Kind::Seconds ? double(Time::time()) + w.seconds : -1;
}

void Runtime::stopCoroutine(Component& owner, int id) {
    // Stopping only marks the routine, and runCoroutines erases it later. One that stops itself
    // therefore runs on to its next wait and is not resumed after that.
    for (auto& r : routines_)
        if (r->component == &owner && r->id == id) r->dead = true;
}

void Runtime::stopAllCoroutines(Component& owner) {
    for (auto& r : routines_)
        if (r->component == &owner) r->dead = true;
}

void Runtime::runCoroutines() {
    const double now = clock_.time + kTimeEpsilon;
    // Index loop: resuming may start new sequences (appended, picked up next frame).
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        Routine& r = *routines_[i];
        if (r.dead || r.lastFrame == clock_.frameCount) continue;
        // The lock also keeps the component alive while its routine runs.
        auto owner = r.owner.lock();
        if (!owner || owner->isDestroyed()) {
            r.dead = true;
            continue;
        }
        if (r.resumeAt <= now) resumeRoutine(r);
    }
    // A routine still inside resume is kept, since erasing it would free the coroutine being
    // executed.
    std::erase_if(routines_, [](const auto& r) { return r->dead && !r->running; });
}

// The frame ----------------------------------------------------------------

void Runtime::tick(TickList& ticks) {
    // Rebuilt only when components come or go, or one turns out to keep the empty hook:
    // the walk then skips only calls that did nothing. Walks hold the list, which shares
    // ownership, so whatever a behaviour destroys or unloads stays readable until its
    // re-check skips it; a component added during a walk waits for the next one.
    if (ticks.dirty || !ticks.order) {
        auto order = std::make_shared<ComponentList>();
        for (const auto& c : components_)
            if (!c->isDestroyed() && !(c->untickedHooks_ & ticks.skipWhen)) order->push_back(c);
        std::stable_sort(order->begin(), order->end(),
                         [](const auto& a, const auto& b) { return a->order_ < b->order_; });
        ticks.order = std::move(order);
        ticks.dirty = false;
    }
    const auto order = ticks.order;
    // Each component is asked just before its call, so one that an earlier hook disabled or
    // destroyed is skipped.
    for (const auto& c : *order)
        if (c->started_ && c->isActiveAndEnabled()) {
            (c.get()->*ticks.hook)();
            if (c->untickedHooks_ & ticks.skipWhen) ticks.dirty = true;
        }
}

void Runtime::startPending() {
    // A Start may create objects whose own Start must still come before their first tick.
    // Components that wait to be enabled or activated are only looked at, not moved, on the
    // many frames when none of them can start.
    auto ready = [](const std::weak_ptr<Component>& w) {
        const auto c = w.lock();
        return c && !c->isDestroyed() && !c->started_ && c->isActiveAndEnabled();
    };
    // A Start in pass 0 may create a component that starts in pass 1, and so on. After four
    // passes, whatever is left stays in toStart_ for the next call, so an endless chain cannot
    // stall the frame.
    for (int pass = 0; pass < 4 && std::any_of(toStart_.begin(), toStart_.end(), ready); ++pass) {
        std::vector<std::shared_ptr<Component>> pending;
        // Emptying toStart_ first sends components added by a Start to the next pass, not into
        // this walk.
        for (const auto& w : std::exchange(toStart_, {}))
            if (auto c = w.lock()) pending.push_back(std::move(c));
        std::stable_sort(pending.begin(), pending.end(),
                         [](const auto& a, const auto& b) { return a->order_ < b->order_; });
        bool any = false;
        for (const auto& c : pending) {
            if (c->isDestroyed() || c->started_) continue;
            if (!c->isActiveAndEnabled()) {
                toStart_.push_back(c);  // starts once it is enabled and active
                continue;
            }
            c->started_ = true;
            any = true;
            c->Start();
        }
        if (!any) break;
    }
}

// Turns the frame's scaled time into steps of 0.02 s and carries the rest over. A frame of 0.05 s
// runs two steps and leaves about 0.01. With the default limit, a frame of 1 s runs eight steps,
// and the 0.84 left over is cut to 0.02.
void Runtime::runFixedSteps() {
    clock_.accumulator += clock_.deltaTime;
    int steps = 0;
    while (clock_.accumulator + kTimeEpsilon >= kFixedStep &&
           steps < config_.maxPhysicsStepsPerFrame) {
        clock_.inFixed = true;
        clock_.fixedTime += kFixedStep;
        // Behaviours tick before the physics step, so what they set on bodies counts in that same
        // step.
        tick(fixedTicks_);
        physics_->step(kFixedStep);
        clock_.inFixed = false;
        clock_.accumulator -= kFixedStep;
        ++steps;
    }
    // A frame that fell behind drops the backlog rather than spiralling.
    if (steps == config_.maxPhysicsStepsPerFrame)
        clock_.accumulator = std::min(clock_.accumulator, double(kFixedStep));
}

void Runtime::updateBehaviours() { tick(updateTicks_); }

void Runtime::feed(const InputEvent& e) { pendingEvents_.push_back(e); }

void Runtime::beginInput() {
    InputState& in = input_;
    // down, up, keys and text last one frame; held stays until a release. A press and release in
    // the same frame leave both down and up set, so a quick tap is not lost.
    in.down = in.up = false;
    in.keysUp.clear();
    in.keysDown.clear();
    in.text.clear();
    // Movement is measured from the last press in the frame, if there is one. With the pointer
    // last at (10, 10), a press at (100, 50) and a move to (104, 50) give a delta of (4, 0), not
    // (94, 40).
    Vec2 start = in.position;
    for (const InputEvent& e : pendingEvents_) {
        switch (e.kind) {
            case InputEvent::Kind::Press:
                in.down = in.held = true;
                in.position = start = e.screen;  // a touch lands without a movement
                break;
            case InputEvent::Kind::Move:
                in.position = e.screen;
                break;
            case InputEvent::Kind::Release:
                in.up = true;
                in.held = false;
                in.position = e.screen;
                break;
            case InputEvent::Kind::KeyDown:
                in.keysDown.push_back(e.key);
                break;
            case InputEvent::Kind::KeyUp:
                in.keysUp.push_back(e.key);
                break;
            case InputEvent::Kind::Text:
                in.text += e.text;
                break;
        }
    }
    pendingEvents_.clear();
    in.frameDelta = in.position - start;
    in.lastPosition = start;
}

namespace {
GameObject* objectUnderPointer(Vec2 screen) {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    const Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    // The ray starts 1000 units before the point and runs along +z: for a point at z = 0 it covers
    // -1000 to 3000. Trigger shapes count as hits too.
    auto hit = Physics::Raycast({w.x, w.y, w.z - 1000.f}, {0, 0, 1}, 4000.f, Physics::AllLayers,
                                QueryTriggers::Collide);
    return hit ? hit->gameObject : nullptr;
}

template <class Fn>
void forEachLiveComponent(GameObject* target, Fn&& fn) {
    if (!target) return;
    // A hook may destroy the target or change its components. The copy keeps the components alive
    // through the walk, and the guard ends it once the target is gone.
    Ref<GameObject> guard(target);
    for (auto& c : std::vector(target->components())) {
        if (!guard) return;
        if (c->isActiveAndEnabled()) fn(*c);
    }
}
}  // namespace

void Runtime::dispatchPointer() {
    InputState& in = input_;
    if (in.down) {
        // The UI has first claim on a press. If it takes the press, pointerOnUi_ keeps the whole
        // gesture from the scene until the release.
        pointerOnUi_ = UiInput::press(in.position);
        pressedObject_ = nullptr;
        if (!pointerOnUi_) {
            if (GameObject* g = objectUnderPointer(in.position)) {
                pressedObject_ = Ref<GameObject>(g);
                forEachLiveComponent(g, [](Component& c) { c.OnMouseDown(); });
            }
        }
    }
    // Drag and release go to the object that was pressed, even after the pointer has left it. A
    // tap within one frame gives it down, drag and up in this single call.
    if ((in.held || in.up) && !pointerOnUi_)
        forEachLiveComponent(pressedObject_.get(), [](Component& c) { c.OnMouseDrag(); });
    // A finger is over a shape only while it touches, so hovering needs a held pointer; an
    // idle frame then costs no ray cast.
    if (in.held && !pointerOnUi_ && !UiInput::over(in.position))
        forEachLiveComponent(objectUnderPointer(in.position),
                             [](Component& c) { c.OnMouseOver(); });
    if (in.up) {
        if (pointerOnUi_) UiInput::release(in.position);
        forEachLiveComponent(pressedObject_.get(), [](Component& c) { c.OnMouseUp(); });
        pressedObject_ = nullptr;
        pointerOnUi_ = false;
    }
}

void Runtime::endOfFrame() {
    removeDestroyed();
    if (!pendingScene_.empty()) {
        // The request is cleared before loading, so a LoadScene called from an Awake of the new
        // scene is kept for the next frame.
        const std::string name = std::exchange(pendingScene_, {});
        loadSceneNow(name);
    }
}

void Runtime::frame(float dt) {
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = dt;
    clock_.deltaTime = dt * clock_.timeScale;
    clock_.time += clock_.deltaTime;

    processMessages();
    lifecycle_.dispatch();
    beginInput();
    // Starts run here so new components are ready for the fixed steps, and again below so those
    // created in the fixed steps start before their first Update.
    startPending();
    runFixedSteps();
    startPending();
    dispatchPointer();
    updateBehaviours();
    // Coming after Update, this also runs a call that Update queued with no delay in the same
    // frame.
    runInvokes();
    runCoroutines();
    endOfFrame();
    // A scene loaded just above is drawn once after its Awakes and before its Starts, which wait
    // for the next frame.
    if (renderer_) renderer_->render();
}

}  // namespace engine
