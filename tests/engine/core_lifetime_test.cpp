// Lifetimes under change: a behaviour creates, destroys, reparents, reorders or deactivates
// objects from inside one hook, and a journal of every behaviour's calls checks that each is
// called as the lifecycle promises: Awake once, OnEnable and OnDisable in pairs and in step
// with the object's state, Start once before the first tick, nothing after OnDestroy, and an
// OnDestroy for every Awake when the runtime ends.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "helpers/Harness.h"
#include "physics_scene.h"

using namespace engine;
using testing_support::Harness;

namespace {

// The point in the lifecycle at which the actor makes its change. Each value's number indexes the
// table in nameOf, so enum and table must keep the same order.
enum class Hook {
    Awake,
    OnEnable,
    Start,
    Update,
    FixedUpdate,
    DelayedCall,
    Trigger,
    Collision,
    OnDestroy,   ///< the actor's object is destroyed during play
    RuntimeEnd,  ///< the actor is destroyed with the runtime
};

// What the actor does to the scene from inside its hook. A new value needs a case in changeOn and,
// at the same position, a name in nameOf.
enum class Change {
    CreateSiblings,
    CreateChildren,
    DestroySibling,
    DestroySelf,
    ReparentSiblings,  ///< one sibling under an active root, the last under an inactive one
    ReorderSelf,
    DeactivateParent,
    CancelSiblingCalls,
    DestroyOther,  ///< the object met in a trigger or a collision
};

const char* nameOf(Hook h) {
    constexpr const char* names[] = {"Awake",       "OnEnable",    "Start",   "Update",
                                     "FixedUpdate", "DelayedCall", "Trigger", "Collision",
                                     "OnDestroy",   "RuntimeEnd"};
    return names[int(h)];
}

const char* nameOf(Change c) {
    constexpr const char* names[] = {"CreateSiblings",   "CreateChildren",     "DestroySibling",
                                     "DestroySelf",      "ReparentSiblings",   "ReorderSelf",
                                     "DeactivateParent", "CancelSiblingCalls", "DestroyOther"};
    return names[int(c)];
}

// GoogleTest finds these by argument-dependent lookup, so a failing case prints hook and change by
// name. They must stay in the namespace of the enums.
void PrintTo(Hook h, std::ostream* out) { *out << nameOf(h); }
void PrintTo(Change c, std::ostream* out) { *out << nameOf(c); }

constexpr int kNewcomers = 8;  // enough to make any child list grow its storage

/// What the journal knows of one behaviour; it outlives the behaviour.
struct Life {
    std::string name;
    bool awoken = false, enabled = false, started = false, destroyed = false;
    // Update compares this with the current frame; -1 stands for a probe created at any other
    // time.
    long bornInUpdateOf = -1;  ///< the frame whose Update walk created it
    int delayedCalls = 0;
    std::vector<std::string> faults;
};

class Probe;

// State shared by the test body and its probes. The test sets hook and change, then armed; the
// actor sets changed. Probes hold a plain reference to the world, so it must outlive the runtime
// that destroys them.
struct World {
    Hook hook;
    Change change;
    bool armed = false;
    bool changed = false;
    // True just while a probe's Update calls changeOn, which lets the Probe constructor recognise
    // a newcomer born inside the Update walk.
    bool inUpdate = false;
    Ref<GameObject> parent, actor, sibling, lastSibling, activeRoot, inactiveRoot;
    struct Entry {
        std::shared_ptr<Life> life;
        Ref<Probe> probe;
    };
    // Kept in order of attachment: build adds A, B and C first, and the test body relies on B
    // being entries[1].
    std::vector<Entry> entries;

    Probe& attach(GameObject& g, bool actor = false);
    Probe& spawn(const std::string& name, GameObject* parent) {
        return attach(GameObject::Create(name, parent));
    }
};

/// Journals every lifecycle call and faults one that breaks the lifecycle. The actor makes
/// the world's change once, the first time its hook runs after the world is armed.
class Probe : public Behaviour {
public:
    Probe(World& world, std::shared_ptr<Life> life, bool actor)
        : world_(world), life_(std::move(life)), actor_(actor) {
        if (world_.inUpdate) life_->bornInUpdateOf = Time::frameCount();
        // Invoke reaches these two by name. They check with enter and not with tick, so a delayed
        // call on a disabled or unstarted probe is no fault, while one after OnDestroy is.
        registerMethod("Act", [this] {
            enter("delayed call");
            changeOn(Hook::DelayedCall);
        });
        registerMethod("Tick", [this] {
            enter("delayed call");
            ++life_->delayedCalls;
        });
    }

    void Awake() override {
        enter("Awake");
        expect(!life_->awoken, "Awake twice");
        life_->awoken = true;
        changeOn(Hook::Awake);
    }
    void OnEnable() override {
        enter("OnEnable");
        expect(life_->awoken, "OnEnable before Awake");
        expect(!life_->enabled, "OnEnable twice without OnDisable");
        expect(isActiveAndEnabled(), "OnEnable while inactive");
        // Set before the change runs: deactivating the parent from here can bring on this probe's
        // own OnDisable, which expects enabled to be true.
        life_->enabled = true;
        changeOn(Hook::OnEnable);
    }
    void OnDisable() override {
        enter("OnDisable");
        expect(life_->enabled, "OnDisable without OnEnable");
        life_->enabled = false;
    }
    void Start() override {
        enter("Start");
        expect(!life_->started, "Start twice");
        expect(life_->enabled, "Start while not enabled");
        life_->started = true;
        changeOn(Hook::Start);
    }
    void Update() override {
        tick("Update");
        // A probe born in the Update walk of frame 5 carries 5, so an Update in frame 5 is a fault
        // and one in frame 6 is not.
        expect(life_->bornInUpdateOf != Time::frameCount(),
               "Update in the frame whose Update walk created it");
        world_.inUpdate = true;
        changeOn(Hook::Update);
        // Reached through this probe even when the change was DestroySelf, so the engine has to
        // keep a destroyed behaviour in memory until its hook returns.
        world_.inUpdate = false;
    }
    void FixedUpdate() override {
        tick("FixedUpdate");
        changeOn(Hook::FixedUpdate);
    }
    void OnTriggerEnter(Collider& other) override {
        tick("OnTriggerEnter");
        // Noted before changeOn, because DestroyOther destroys whatever met_ refers to.
        met_ = Ref<GameObject>(&other.gameObject());
        changeOn(Hook::Trigger);
    }
    void OnCollisionEnter(const Collision& c) override {
        tick("OnCollisionEnter");
        met_ = Ref<GameObject>(c.gameObject);
        changeOn(Hook::Collision);
    }
    void OnDestroy() override {
        enter("OnDestroy");
        expect(!life_->enabled, "OnDestroy while enabled");
        life_->destroyed = true;
        // One engine call serves two test hooks. A RuntimeEnd case passes its own value; in other
        // cases Hook::OnDestroy is passed, and changeOn drops it unless the case asks for it.
        changeOn(world_.hook == Hook::RuntimeEnd ? Hook::RuntimeEnd : Hook::OnDestroy);
    }

    const std::shared_ptr<Life>& life() const { return life_; }

private:
    // A broken rule goes into the journal and the hook carries on, so one run can gather several
    // faults and report them after the probes are gone.
    void expect(bool ok, const std::string& what) {
        if (!ok) life_->faults.push_back(what);
    }
    void enter(const std::string& hook) { expect(!life_->destroyed, hook + " after OnDestroy"); }
    // Frame, physics and contact hooks demand more than enter does: the probe must have started
    // and still be enabled.
    void tick(const std::string& hook) {
        enter(hook);
        expect(life_->started, hook + " before Start");
        expect(life_->enabled, hook + " while not enabled");
    }

    // Acts only for the actor, in an armed world, before any change and in the hook the case
    // names. The changed flag is set first because the change can itself run the actor's hooks
    // again, and they must not repeat it.
    void changeOn(Hook hook) {
        if (!actor_ || !world_.armed || world_.changed || world_.hook != hook) return;
        world_.changed = true;
        // Null once the parent is gone, which can happen while the runtime ends. DeactivateParent
        // checks for that; CreateSiblings passes the pointer on to Create as it is.
        GameObject* parent = world_.parent.get();
        switch (world_.change) {
            case Change::CreateSiblings:
                for (int i = 0; i < kNewcomers; ++i)
                    world_.spawn("sibling" + std::to_string(i), parent);
                break;
            case Change::CreateChildren:
                for (int i = 0; i < kNewcomers; ++i)
                    world_.spawn("child" + std::to_string(i), &gameObject());
                break;
            case Change::DestroySibling:
                GameObject::Destroy(world_.sibling.get());
                break;
            case Change::DestroySelf:
                GameObject::Destroy(&gameObject());
                break;
            // Two children leave P in the middle of a walk: B for an active root, where it may go
            // on being called, and C for an inactive one, where it must be disabled.
            case Change::ReparentSiblings:
                if (GameObject* s = world_.sibling.get())
                    s->transform().setParent(world_.activeRoot.get());
                if (GameObject* s = world_.lastSibling.get())
                    s->transform().setParent(world_.inactiveRoot.get());
                break;
            // The children go from A, B, C to B, C, A. A walk by plain index, done with A at 0,
            // would find C at 1, skip B and then meet A again.
            case Change::ReorderSelf:
                transform().setAsLastSibling();
                break;
            case Change::DeactivateParent:
                if (parent) parent->SetActive(false);
                break;
            // The sibling's "Tick" is due at the same time as the actor's "Act", so this withdraws
            // a call that may already be picked for the current frame.
            case Change::CancelSiblingCalls:
                if (GameObject* s = world_.sibling.get()) s->GetComponent<Probe>()->CancelInvoke();
                break;
            case Change::DestroyOther:
                GameObject::Destroy(met_.get());
                break;
        }
    }

    World& world_;
    std::shared_ptr<Life> life_;
    bool actor_;
    Ref<GameObject> met_;
};

// The journal is shared between the probe and the entry. It is handed to the constructor so that
// it can record hooks which run before AddComponent returns, when the entry does not exist yet.
Probe& World::attach(GameObject& g, bool isActor) {
    auto life = std::make_shared<Life>();
    life->name = g.name;
    Probe& p = g.AddComponent<Probe>(*this, life, isActor);
    entries.push_back({life, Ref<Probe>(&p)});
    return p;
}

/// A parent "P" with the actor "A" and its siblings "B" and "C", an active root "R" and an
/// inactive root "Q" to move siblings under, and for contacts a ball rolling into A.
void build(World& w) {
    Physics::setGravity({0, 0, 0});
    GameObject& p = GameObject::Create("P");
    w.parent = Ref<GameObject>(&p);
    // Awake waits for activation: the actor's Awake then runs inside the activation walk.
    if (w.hook == Hook::Awake) p.SetActive(false);
    // A comes first among the children, so when its hook makes the change, B and C still lie ahead
    // in a walk that follows creation order.
    GameObject& a = GameObject::Create("A", &p);
    w.actor = Ref<GameObject>(&a);
    w.attach(a, true);
    GameObject& b = GameObject::Create("B", &p);
    w.sibling = Ref<GameObject>(&b);
    w.attach(b);
    GameObject& c = GameObject::Create("C", &p);
    w.lastSibling = Ref<GameObject>(&c);
    w.attach(c);
    w.activeRoot = Ref<GameObject>(&GameObject::Create("R"));
    GameObject& q = GameObject::Create("Q");
    q.SetActive(false);
    w.inactiveRoot = Ref<GameObject>(&q);
    // A gets only a collider, as a trigger or solid according to the hook. The ball brings the
    // Rigidbody: from x = -1.5 at 6 u/s it would reach A's centre in 0.25 s, so contact comes
    // sooner.
    if (w.hook == Hook::Trigger || w.hook == Hook::Collision) {
        a.AddComponent<BoxCollider>().isTrigger = w.hook == Hook::Trigger;
        GameObject& ball = physics_scene::makeBall("ball", {-1.5f, 0, 0});
        w.attach(ball);
        ball.GetComponent<Rigidbody>()->setVelocity({6, 0, 0});
    }
}

// Empty when no probe has a fault; otherwise one line for each, led by the object's name, so the
// final comparison with "" prints them all.
std::string faultsOf(const World& w) {
    std::string out;
    for (const auto& e : w.entries)
        for (const auto& f : e.life->faults) out += "\n  " + e.life->name + ": " + f;
    return out;
}

/// Between frames every live behaviour's journal agrees with what the scene says of it.
void checkBetweenFrames(World& w, bool settled) {
    for (auto& e : w.entries) {
        Probe* p = e.probe.get();
        // A destroyed probe has no scene state left to compare; its journal is judged in
        // checkAfterTheEnd.
        if (!p) continue;
        Life& life = *e.life;
        if (p->isActiveAndEnabled() != life.enabled)
            life.faults.push_back(p->isActiveAndEnabled() ? "active but never enabled"
                                                          : "inactive but still enabled");
        // Awake depends on the object being active, not on the behaviour being enabled, hence
        // activeInHierarchy here and isActiveAndEnabled above.
        if (p->gameObject().activeInHierarchy() && !life.awoken)
            life.faults.push_back("active but never awoken");
        // Start may lag activation until a later frame, so this is checked only when the caller
        // has let several frames pass.
        if (settled && p->isActiveAndEnabled() && !life.started)
            life.faults.push_back("active for frames but never started");
    }
}

/// The runtime has ended: every behaviour that awoke has been disabled and destroyed.
void checkAfterTheEnd(World& w) {
    for (auto& e : w.entries) {
        Life& life = *e.life;
        // A probe that never awoke is owed no OnDestroy.
        if (life.awoken && !life.destroyed) life.faults.push_back("no OnDestroy at the end");
        if (life.enabled) life.faults.push_back("no OnDisable at the end");
    }
}

using Case = std::tuple<Hook, Change>;

class CoreLifetime : public testing::TestWithParam<Case> {};

// Each case builds the scene unarmed, brings it to the point where the chosen hook is due, arms it
// and lets the hook fire. Three more frames show late effects, then the runtime ends and the
// journals are judged.
TEST_P(CoreLifetime, EveryBehaviourIsCalledAsTheLifecyclePromises) {
    World w;
    std::tie(w.hook, w.change) = GetParam();
    // Declared after the world, so it is destroyed first and the probes' last hooks still find
    // their world. The optional lets the test end the runtime early and inspect the journals
    // afterwards.
    std::optional<Harness> h(std::in_place);
    build(w);
    // Used only to schedule the delayed call, before any change can destroy the actor.
    Probe& actor = *w.actor->GetComponent<Probe>();
    auto step = [&](int frames) {
        for (int i = 0; i < frames && h; ++i) {
            h->step();
            checkBetweenFrames(w, false);
        }
    };
    // The limit turns a hook that never fires into a failed assertion below instead of an endless
    // loop.
    auto stepUntilChanged = [&](int maxFrames) {
        for (int i = 0; i < maxFrames && !w.changed; ++i) step(1);
    };

    switch (w.hook) {
        case Hook::Awake:
            w.armed = true;
            w.parent->SetActive(true);
            break;
        // The first frame gets Awake and the first OnEnable out of the way; hiding and showing the
        // parent then brings an OnEnable without an Awake.
        case Hook::OnEnable:
            step(1);
            w.parent->SetActive(false);
            step(1);
            w.armed = true;
            w.parent->SetActive(true);
            break;
        // Armed before the first frame, since Start comes only once and that frame is where it is
        // due.
        case Hook::Start:
            w.armed = true;
            step(1);
            break;
        case Hook::Update:
        case Hook::FixedUpdate:
            step(2);
            w.armed = true;
            step(2);
            break;
        // Both calls get the same delay, the actor's first, so the sibling's is still pending when
        // the actor makes its change.
        case Hook::DelayedCall:
            w.armed = true;
            actor.Invoke("Act", 0.1f);
            w.sibling->GetComponent<Probe>()->Invoke("Tick", 0.1f);
            stepUntilChanged(20);
            break;
        case Hook::Trigger:
        case Hook::Collision:
            w.armed = true;
            stepUntilChanged(60);
            break;
        case Hook::OnDestroy:
            step(1);
            w.armed = true;
            GameObject::Destroy(w.actor.get());
            break;
        // Destroying the harness ends the runtime, and the actor changes the scene during that
        // teardown. The optional is empty afterwards, so the block below is skipped.
        case Hook::RuntimeEnd:
            step(1);
            w.armed = true;
            h.reset();
            break;
    }
    if (h) {
        checkBetweenFrames(w, false);
        step(3);
        checkBetweenFrames(w, true);
        h.reset();
    }
    // Without this, a case whose hook never fired would pass on empty journals.
    ASSERT_TRUE(w.changed) << "the actor never made its change";
    checkAfterTheEnd(w);
    EXPECT_EQ(faultsOf(w), "");
    if (w.change == Change::CancelSiblingCalls) {
        EXPECT_EQ(w.entries[1].life->delayedCalls, 0) << "a call cancelled in its own frame ran";
    }
}

// Gives names such as Update_DestroySelf. GoogleTest requires them to be unique within a suite and
// takes no spaces or dashes in them.
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param));
}

// Ten hooks by seven changes, 70 cases. DestroyOther and CancelSiblingCalls are left out because
// they need a contact or a pending sibling call, which only some hooks set up.
INSTANTIATE_TEST_SUITE_P(
    EveryHook, CoreLifetime,
    testing::Combine(testing::Values(Hook::Awake, Hook::OnEnable, Hook::Start, Hook::Update,
                                     Hook::FixedUpdate, Hook::DelayedCall, Hook::Trigger,
                                     Hook::Collision, Hook::OnDestroy, Hook::RuntimeEnd),
                     testing::Values(Change::CreateSiblings, Change::CreateChildren,
                                     Change::DestroySibling, Change::DestroySelf,
                                     Change::ReparentSiblings, Change::ReorderSelf,
                                     Change::DeactivateParent)),
    caseName);

INSTANTIATE_TEST_SUITE_P(Contacts, CoreLifetime,
                         testing::Combine(testing::Values(Hook::Trigger, Hook::Collision),
                                          testing::Values(Change::DestroyOther)),
                         caseName);

INSTANTIATE_TEST_SUITE_P(DelayedCalls, CoreLifetime,
                         testing::Values(Case{Hook::DelayedCall, Change::CancelSiblingCalls}),
                         caseName);

class AwakeCounter : public Behaviour {
public:
    void Awake() override { ++awakes; }
    int awakes = 0;
};

// Requests that cannot be honoured are refused with a log line and leave the hierarchy sound: the
// orphan becomes a root, and top stays a root with below under it.
TEST(CoreLifetimeRefusals, NothingJoinsADestroyedObjectAndNoObjectGoesUnderItself) {
    Harness h;
    GameObject& gone = GameObject::Create("gone");
    GameObject::Destroy(&gone);
    GameObject& orphan = GameObject::Create("orphan", &gone);
    // AddComponent still returns a usable reference on a destroyed object, but the component never
    // awakes and a Ref to it is already expired.
    auto& late = gone.AddComponent<AwakeCounter>();
    const Ref<AwakeCounter> lateRef(&late);
    GameObject& top = GameObject::Create("top");
    GameObject& below = GameObject::Create("below", &top);
    // First a cycle through a child, then the shortest one, an object under itself. Accepting
    // either would leave a parent chain without a root.
    top.transform().setParent(&below);
    top.transform().setParent(&top);

    EXPECT_EQ(orphan.transform().parent(), nullptr);
    EXPECT_EQ(late.awakes, 0);
    EXPECT_TRUE(lateRef.expired());
    EXPECT_EQ(top.transform().parent(), nullptr);
    EXPECT_EQ(below.transform().parent(), &top);
    h.step();
    EXPECT_TRUE(orphan.activeInHierarchy());
    EXPECT_TRUE(h.log().contains("gone is destroyed; orphan keeps its parent"));
    EXPECT_TRUE(h.log().contains("AddComponent on gone after its Destroy"));
    EXPECT_TRUE(h.log().contains("below lies under top; ignored"));
    EXPECT_TRUE(h.log().contains("top lies under top; ignored"));
}

}  // namespace
