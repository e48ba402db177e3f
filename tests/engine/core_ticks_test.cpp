/*
 * Checks the order and the rate in which the runtime ticks behaviours. Small behaviours append
 * their object's name to one shared list as they are called, and the tests step a harness and
 * compare the list with the expected order or count. The list is global, so it has to be cleared
 * before each measurement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "helpers/Harness.h"

using namespace engine;
using testing_support::Harness;

namespace {

std::vector<std::string> gTicks;

/// Notes each frame tick and physics tick with its object's name.
class Ticker : public Behaviour {
public:
    void Update() override { gTicks.push_back(gameObject().name); }
};
// A type of its own because execution order is set by type, not by object.
class EarlyTicker : public Ticker {};
class FixedTicker : public Behaviour {
public:
    void FixedUpdate() override { gTicks.push_back("fixed " + gameObject().name); }
};
/// Keeps both ticks of the base: nothing to call.
class Quiet : public Behaviour {};

// Physics ticks are filtered out by their "fixed " prefix, so the result doesn't depend on how
// many of them fall into the frame.
std::vector<std::string> ticksOfOneFrame(Harness& h) {
    gTicks.clear();
    h.step();
    std::vector<std::string> frameTicks;
    for (const auto& t : gTicks)
        if (t.rfind("fixed ", 0) != 0) frameTicks.push_back(t);
    return frameTicks;
}

TEST(CoreTicks, BehavioursTickInScriptOrderThenCreationOrderAmongQuietOnes) {
    Harness h;
    // Lower runs first: "early" is created third yet ticks ahead of "a", which keeps the default
    // order.
    h.rt().setExecutionOrder<EarlyTicker>(-10);
    GameObject::Create("a").AddComponent<Ticker>();
    GameObject::Create("quiet").AddComponent<Quiet>();
    GameObject::Create("early").AddComponent<EarlyTicker>();
    GameObject::Create("fixed").AddComponent<FixedTicker>();
    GameObject& b = GameObject::Create("b");
    b.AddComponent<Ticker>();
    b.AddComponent<Quiet>();
    using Names = std::vector<std::string>;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(ticksOfOneFrame(h), (Names{"early", "a", "b"})) << "frame " << frame;

    // Newcomers take their place by script order, then creation order.
    GameObject::Create("quiet2").AddComponent<Quiet>();
    GameObject::Create("early2").AddComponent<EarlyTicker>();
    GameObject::Create("c").AddComponent<Ticker>();
    // One unmeasured frame lets the newcomers settle in before the order is read.
    h.step();
    EXPECT_EQ(ticksOfOneFrame(h), (Names{"early", "early2", "a", "b", "c"}));

    // A disabled or hidden behaviour rests and comes back in its place.
    b.GetComponent<Ticker>()->setEnabled(false);
    GameObject::Find("a")->SetActive(false);
    EXPECT_EQ(ticksOfOneFrame(h), (Names{"early", "early2", "c"}));
    b.GetComponent<Ticker>()->setEnabled(true);
    GameObject::Find("early")->SetActive(false);
    EXPECT_EQ(ticksOfOneFrame(h), (Names{"early2", "b", "c"}));
}

TEST(CoreTicks, PhysicsTicksReachBehavioursWithoutAFrameTick) {
    Harness h;
    GameObject::Create("fixed").AddComponent<FixedTicker>();
    GameObject::Create("a").AddComponent<Ticker>();
    h.step();
    gTicks.clear();
    h.runFor(1.f);
    const auto fixed = std::count(gTicks.begin(), gTicks.end(), "fixed fixed");
    // One tick of slack, as the measured second need not begin on a physics tick.
    EXPECT_NEAR(double(fixed), 50.0, 1.0) << "fifty physics ticks a game second";
    EXPECT_GT(std::count(gTicks.begin(), gTicks.end(), "a"), 0);
}

}  // namespace
