/*
 * Pins down the order and timing that game scripts rely on: set-up hooks, delayed calls,
 * coroutines, scene loads, destruction, host messages and physics ticks. Small behaviours log
 * lines or count calls, and the tests compare those records after stepping the Harness's clock.
 * Some effects are immediate, such as Awake on a new object or a reference expiring on Destroy,
 * while others wait for a step, such as Start, a scene load or a host message. The last tests
 * cover transform arithmetic and the assertion behind Ref.
 */
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "helpers/Harness.h"

using namespace engine;
using testing_support::Harness;

namespace {

/// Logs each set-up step and tick with its object's name, so order shows in the log.
class Recorder : public Behaviour {
public:
    void Awake() override { Log::print("awake ", gameObject().name); }
    void Start() override { Log::print("start ", gameObject().name); }
    void Update() override {
        // Only the first tick is logged, which is enough to place Update after Start without
        // flooding the log.
        if (!updated_) Log::print("update ", gameObject().name);
        updated_ = true;
    }

private:
    bool updated_ = false;
};
// A separate type is needed because execution order is set per type, not per object.
class EarlyRecorder : public Recorder {};

// Returns the position of the first exact match, or -1 when the line was never logged.
int indexOf(const LogCapture& log, const std::string& line) {
    const auto& l = log.lines();
    auto it = std::find(l.begin(), l.end(), line);
    return it == l.end() ? -1 : int(it - l.begin());
}

TEST(CoreLifecycle, EveryAwakeOfASceneRunsBeforeAnyStartInExecutionOrder) {
    Harness h;
    // "late" is created first, so only this lower order value can put "early" ahead of it.
    h.rt().setExecutionOrder<EarlyRecorder>(-100);
    SceneManager::registerScene("S", [] {
        GameObject::Create("late").AddComponent<Recorder>();
        GameObject::Create("early").AddComponent<EarlyRecorder>();
        GameObject& hidden = GameObject::Create("hidden");
        hidden.AddComponent<Recorder>();
        hidden.SetActive(false);
    });
    h.loadScene("S");
    h.step();
    const auto& log = h.log();
    // A missing line gives -1, which would pass the comparison below, so the first entry must be
    // shown to exist. Each later position must then be greater than the one before.
    ASSERT_GE(indexOf(log, "awake early"), 0);
    EXPECT_LT(indexOf(log, "awake early"), indexOf(log, "awake late"));
    EXPECT_LT(indexOf(log, "awake late"), indexOf(log, "start early"));
    EXPECT_LT(indexOf(log, "start early"), indexOf(log, "start late"));
    EXPECT_LT(indexOf(log, "start late"), indexOf(log, "update early"));
    EXPECT_EQ(indexOf(log, "awake hidden"), -1) << "inactive objects wait to be activated";

    // Look-ups see active objects only.
    EXPECT_NE(GameObject::Find("late"), nullptr);
    EXPECT_EQ(GameObject::Find("hidden"), nullptr);
}

TEST(CoreLifecycle, AnObjectCreatedDuringPlayAwakesAtOnceAndStartsBeforeItsFirstTick) {
    Harness h;
    // One frame is run first so that the object is created during play and not as part of setting
    // up a scene.
    h.step();
    GameObject::Create("spawned").AddComponent<Recorder>();
    EXPECT_TRUE(h.log().contains("awake spawned"));
    EXPECT_FALSE(h.log().contains("start spawned"));
    h.step();
    EXPECT_LT(indexOf(h.log(), "start spawned"), indexOf(h.log(), "update spawned"));
}

class Pinger : public Behaviour {
public:
    Pinger() {
        // Invoke finds its target by this string, so a method that is not registered under its
        // name cannot be called later.
        registerMethod("Ping", [this] { pings.push_back(Time::time()); });
    }
    std::vector<float> pings;
};

TEST(CoreLifecycle, DelayedCallsFireOnTheGameClockAndCanBeCancelled) {
    Harness h;
    auto& a = GameObject::Create("a").AddComponent<Pinger>();
    auto& b = GameObject::Create("b").AddComponent<Pinger>();
    a.Invoke("Ping", 0.5f);
    b.Invoke("Ping", 0.5f);
    b.Invoke("Ping", 0.7f);
    EXPECT_TRUE(b.IsInvoking("Ping"));
    h.runFor(0.3f);
    // Cancelling by name at 0.3 s drops both pending calls, the one due at 0.5 s and the one due
    // at 0.7 s.
    b.CancelInvoke("Ping");
    // An unknown name is logged and otherwise ignored; it must not disturb the valid call still
    // pending.
    a.Invoke("Nope", 0.1f);
    h.runFor(1.0f);
    ASSERT_EQ(a.pings.size(), 1u);
    // A delayed call fires on the first frame at or after its due time: up to one frame late, but
    // not early beyond rounding.
    EXPECT_NEAR(a.pings[0], 0.5f, 1.f / 60);
    EXPECT_GE(a.pings[0], 0.5f - 1e-4f);
    EXPECT_TRUE(b.pings.empty());
    EXPECT_TRUE(h.log().contains("Nope is not a method"));

    a.Invoke("Ping", 0.2f);
    // Without a name, every pending call of this behaviour is cancelled.
    a.CancelInvoke();
    h.runFor(0.5f);
    EXPECT_EQ(a.pings.size(), 1u);
}

class Sequencer : public Behaviour {
public:
    Coroutine run() {
        Log::line("sequence begins");
        co_await WaitForSeconds{1.0f};
        Log::line("sequence ends");
    }
};

TEST(CoreLifecycle, ATimedSequenceEndsWithItsObject) {
    Harness h;
    auto& kept = GameObject::Create("kept").AddComponent<Sequencer>();
    auto& doomed = GameObject::Create("doomed").AddComponent<Sequencer>();
    auto& hidden = GameObject::Create("hidden").AddComponent<Sequencer>();
    kept.StartCoroutine(kept.run());
    doomed.StartCoroutine(doomed.run());
    hidden.StartCoroutine(hidden.run());
    EXPECT_EQ(h.log().count("sequence begins"), 3) << "a sequence runs at once to its first wait";
    h.runFor(0.5f);
    GameObject::Destroy(&doomed.gameObject());
    // Deactivating counts as an end too. All three sequences are due at 1.0 s and the clock runs
    // on to 1.5 s, but only "kept" may finish.
    hidden.gameObject().SetActive(false);
    h.runFor(1.0f);
    EXPECT_EQ(h.log().count("sequence ends"), 1);
}

TEST(CoreLifecycle, SceneLoadKeepsPersistentObjectsAndDropsTheRest) {
    Harness h;
    SceneManager::registerScene("One", [] {
        GameObject& keeper = GameObject::Create("Keeper");
        GameObject::Create("KeeperChild", &keeper);
        // Marking the parent is enough: its child survives the load with it, as the look-up
        // further down confirms.
        GameObject::DontDestroyOnLoad(keeper);
        GameObject::Create("Local");
    });
    SceneManager::registerScene("Two", [] { GameObject::Create("Other"); });
    h.loadScene("One");
    // Refs are taken before the load because they can report that their object is gone, where a
    // plain pointer would dangle.
    Ref<GameObject> keeper = GameObject::Find("Keeper");
    Ref<GameObject> local = GameObject::Find("Local");
    SceneManager::LoadScene("Two");
    EXPECT_TRUE(local) << "the load waits for the end of the frame";
    h.step();
    EXPECT_EQ(SceneManager::activeScene(), "Two");
    EXPECT_TRUE(keeper);
    EXPECT_NE(GameObject::Find("KeeperChild"), nullptr);
    EXPECT_TRUE(local.expired());
    EXPECT_NE(GameObject::Find("Other"), nullptr);

    // A load of an unregistered scene is logged and leaves the current scene active.
    SceneManager::LoadScene("Nowhere");
    h.step();
    EXPECT_TRUE(h.log().contains("no scene named Nowhere"));
    EXPECT_EQ(SceneManager::activeScene(), "Two");
}

TEST(CoreLifecycle, DestroyedObjectsVanishFromLookupsAndRefsAtOnce) {
    Harness h;
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent);
    child.tag = "Ball";
    Ref<GameObject> childRef(&child);
    Ref<Pinger> comp(&child.AddComponent<Pinger>());
    // Destroying the parent takes the child and its components along, and all of them expire
    // before any frame has run.
    GameObject::Destroy(&parent);
    EXPECT_TRUE(childRef.expired());
    EXPECT_TRUE(comp.expired());
    EXPECT_EQ(GameObject::FindWithTag("Ball"), nullptr);
    // The runtime's own object list is checked only after a step; references and look-ups were
    // already clear before it.
    h.step();
    EXPECT_TRUE(h.rt().objects().empty());
}

class Greeter : public Behaviour {
public:
    Greeter() {
        registerMethod("Hello", [] { Log::line("hello received"); });
    }
};

TEST(CoreLifecycle, HostMessagesReachNamedObjectsOnTheNextFrame) {
    Harness h;
    GameObject::Create("Sdk").AddComponent<Greeter>();
    Platform::sendMessage("Sdk", "Hello");
    // The message is queued, not delivered inside the call, so the host cannot run game code in
    // the middle of a frame.
    EXPECT_FALSE(h.log().contains("hello received"));
    // A wrong method and a wrong object are each logged, and neither stops the valid message
    // queued before them.
    Platform::sendMessage("Sdk", "Bogus");
    Platform::sendMessage("Nobody", "Hello");
    h.step();
    EXPECT_EQ(h.log().count("hello received"), 1);
    EXPECT_TRUE(h.log().contains("Bogus has no receiver"));
    EXPECT_TRUE(h.log().contains("unknown object Nobody"));
}

class TickCounter : public Behaviour {
public:
    void FixedUpdate() override {
        ++ticks;
        // Within a physics tick, deltaTime is the fixed step of 0.02 s and not the frame's length.
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
    }
    int ticks = 0;
};

TEST(CoreLifecycle, PhysicsTicksRunAtFiftyPerGameSecond) {
    Harness h;
    auto& counter = GameObject::Create("c").AddComponent<TickCounter>();
    h.runFor(2.0f);
    // Two seconds at 0.02 s a tick make 100, with one tick of slack for where the frames fall.
    EXPECT_NEAR(counter.ticks, 100, 1);
    // At half speed a real second of frames is half a game second: half the ticks.
    Time::setTimeScale(0.5f);
    counter.ticks = 0;
    h.step(60);
    EXPECT_NEAR(counter.ticks, 25, 1);
}

TEST(CoreTransform, ReparentingKeepsTheWorldPoseAndEulerAnglesRoundTrip) {
    Harness h;
    GameObject& widget = GameObject::Create("widget");
    widget.transform().localPosition = {5, 1, 0};
    widget.transform().localScale = {2, 2, 2};
    GameObject& ball = GameObject::Create("ball");
    ball.transform().localPosition = {1, 2, 3};
    // With true, the local pose is recomputed to keep the world pose: under a parent at (5, 1, 0)
    // scaled by 2, the ball's local position becomes (-2, 0.5, 1.5) and its scale 0.5.
    ball.transform().setParent(&widget, true);
    const Vec3 p = ball.transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    EXPECT_NEAR(ball.transform().lossyScale().x, 1, 1e-5);

    // 270 must come back as 270 and not as the equal turn of -90, so angles are reported as
    // positive.
    for (float z : {0.f, 30.f, 179.f, 270.f}) {
        const Vec3 e = Quat::euler(0, 0, z).eulerAngles();
        EXPECT_NEAR(e.z, z, 1e-3) << z;
    }
    // A quarter turn about z takes +x to +y, which fixes the direction of positive rotation.
    const Vec3 turned = Quat::euler(0, 0, 90) * Vec3{1, 0, 0};
    EXPECT_NEAR(turned.y, 1, 1e-5);
}

}  // namespace

// The test build keeps its asserts: a broken precondition stops it where it happens.
TEST(CoreLifecycleDeathTest, DereferencingAHandleWhoseObjectIsGoneAsserts) {
    // The "threadsafe" style runs the test binary afresh for the child process instead of
    // continuing from a fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs only in the child process, so the Harness is built inside it, and the child
    // must die with this message at the final dereference.
    EXPECT_DEATH(
        {
            Harness h;
            Ref<GameObject> handle(&GameObject::Create("gone"));
            GameObject::Destroy(handle.get());
            h.step();
            (void)handle->name;
        },
        "dereferencing a Ref whose target is gone");
}
