/*
 * Checks which trigger and contact reports reach the behaviours on colliding objects, in what
 * order, and what they carry. The tests build a small scene, attach Recorders that append a line
 * per callback to a shared log, run a fixed number of ticks and compare the log with the exact
 * lines expected. Because stay lines come once a tick, expected counts depend on the tick length
 * and on how many ticks are run between changes. The contact tests also look at the stored
 * collisions, at velocities and at layer filtering.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "physics_scene.h"

using namespace engine;
using namespace physics_scene;

namespace {

void run(Runtime& rt, int ticks) {
    for (int i = 0; i < ticks; ++i) rt.frame(kTick);
}

/// Writes every contact and trigger report as "<self> <event> <other>", in order.
class Recorder : public Behaviour {
public:
    // Keeps a reference, so several recorders can write to one log and their lines stay in order
    // of arrival.
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void OnTriggerEnter(Collider& other) override { note("enter", other); }
    void OnTriggerStay(Collider& other) override { note("stay", other); }
    void OnTriggerExit(Collider& other) override { note("exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        log_.push_back(gameObject().name + " hit " + c.gameObject->name);
        collisions.push_back(c);
    }
    // Copies of the reports, kept so a test can inspect their velocities and contact point after
    // the run.
    std::vector<Collision> collisions;

private:
    void note(const char* what, Collider& other) {
        log_.push_back(gameObject().name + " " + what + " " + other.gameObject().name);
    }
    std::vector<std::string>& log_;
};

/// The log with runs of equal lines folded into "<line> xN".
std::vector<std::string> folded(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (size_t i = 0; i < log.size();) {
        // j runs to the end of the group of equal lines that starts at i, always at least one past
        // it, so the loop advances. For example a, a, b becomes "a x2", b; an equal line that
        // returns later starts a new group.
        size_t j = i;
        while (j < log.size() && log[j] == log[i]) ++j;
        out.push_back(j - i > 1 ? log[i] + " x" + std::to_string(j - i) : log[i]);
        i = j;
    }
    return out;
}

// Keeps the lines whose first word is the given name. The added space stops "ball" from matching a
// name that merely begins with it, and searching from position 0 tests the prefix alone.
std::vector<std::string> linesOf(const std::vector<std::string>& log, const std::string& who) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l.rfind(who + " ", 0) == 0) out.push_back(l);
    return out;
}

TEST(PhysicsTrigger, EnterStayAndExitReachBothSidesInOrder) {
    Runtime rt({});
    std::vector<std::string> log;
    GameObject& pocket = makeBox("pocket", {1, 0}, {0.5f, 1, 1}, nullptr, true);
    pocket.AddComponent<Recorder>(log);
    GameObject& ball = makeBall("ball", {0, 0});
    ball.AddComponent<Recorder>(log);
    // 1 u/s: overlapping from x = 0.57 to 1.43, ticks 29 to 71.
    ball.GetComponent<Rigidbody>()->setVelocity({1, 0, 0});
    run(rt, 100);
    // The ball overlaps on 43 ticks, 29 to 71. The first of them reports enter instead of stay,
    // which leaves 42 stays, and the exit follows on tick 72.
    const std::vector<std::string> expectedPocket = {"pocket enter ball", "pocket stay ball x42",
                                                     "pocket exit ball"};
    EXPECT_EQ(folded(linesOf(log, "pocket")), expectedPocket);
    const std::vector<std::string> expectedBall = {"ball enter pocket", "ball stay pocket x42",
                                                   "ball exit pocket"};
    EXPECT_EQ(folded(linesOf(log, "ball")), expectedBall);
}

TEST(PhysicsTrigger, AFastBallCrossingAThinTriggerWithinOneTickIsSeen) {
    Runtime rt({});
    std::vector<std::string> log;
    makeBox("line", {1, 0}, {0.02f, 1, 1}, nullptr, true).AddComponent<Recorder>(log);
    // After one tick the ball's front is at 0.98, short of the trigger's face at 0.99; after two
    // its centre is at 1.6, well past it. No end-of-tick position overlaps, so the crossing shows
    // only along the path, and enter and exit come without a stay.
    makeBall("ball", {0, 0}).GetComponent<Rigidbody>()->setVelocity({40, 0, 0});  // 0.8 a tick
    run(rt, 5);
    const std::vector<std::string> expected = {"line enter ball", "line exit ball"};
    EXPECT_EQ(linesOf(log, "line"), expected);
}

TEST(PhysicsTrigger, AStaticTriggerMovedByCodeFindsSleepingBalls) {
    Runtime rt({});
    std::vector<std::string> log;
    GameObject& detector = makeBox("detector", {-3, 0}, {0.2f, 0.2f, 1}, nullptr, true);
    detector.AddComponent<Recorder>(log);
    // Neither side moves by physics: the ball sleeps and the box has no Rigidbody. The overlap has
    // to be found from the changed transform alone.
    makeBall("ball", {1, 0}).GetComponent<Rigidbody>()->Sleep();
    run(rt, 2);
    detector.transform().setPosition({1.1f, 0});
    // Two ticks of overlap give one enter and one stay. After the move away, the first tick gives
    // the exit and the second must add nothing.
    run(rt, 2);
    detector.transform().setPosition({-3, 0});
    run(rt, 2);
    const std::vector<std::string> expected = {"detector enter ball", "detector stay ball",
                                               "detector exit ball"};
    EXPECT_EQ(linesOf(log, "detector"), expected);
}

TEST(PhysicsTrigger, AColliderThatLeavesWhileOverlappingOwesAnExit) {
    struct Case {
        const char* name;
        void (*leave)(GameObject& ball);
    };
    const Case cases[] = {
        {"deactivated", [](GameObject& b) { b.SetActive(false); }},
        {"collider disabled",
         [](GameObject& b) { b.GetComponent<SphereCollider>()->setEnabled(false); }},
        {"destroyed", [](GameObject& b) { GameObject::Destroy(&b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt({});
        std::vector<std::string> log;
        makeBox("pocket", {0, 0}, {1, 1, 1}, nullptr, true).AddComponent<Recorder>(log);
        GameObject& ball = makeBall("ball", {0, 0});
        run(rt, 2);
        c.leave(ball);
        // Three ticks rather than one, so that a repeated exit or a late stay would also show.
        run(rt, 3);
        const std::vector<std::string> expected = {"pocket enter ball", "pocket stay ball",
                                                   "pocket exit ball"};
        EXPECT_EQ(linesOf(log, "pocket"), expected);
    }
}

TEST(PhysicsContact, ReportsCarryTheVelocitiesFromBeforeTheImpact) {
    Runtime rt({});
    std::vector<std::string> log;
    BallSpec elastic;
    // No friction and full bounciness, so the head-on hit loses no speed and the velocity swap can
    // be checked.
    elastic.material = material(0, 1);
    GameObject& striker = makeBall("striker", {0, 0}, elastic);
    GameObject& target = makeBall("target", {1, 0}, elastic);
    Recorder& s = striker.AddComponent<Recorder>(log);
    Recorder& t = target.AddComponent<Recorder>(log);
    striker.GetComponent<Rigidbody>()->setVelocity({2, 0, 0});
    // The balls touch once the striker has gone 1 - 0.36 = 0.64, which takes 16 ticks at 0.04
    // each; 30 leaves time for the impact and its reports.
    run(rt, 30);

    ASSERT_EQ(s.collisions.size(), 1u);
    ASSERT_EQ(t.collisions.size(), 1u);
    const Collision& cs = s.collisions[0];
    const Collision& ct = t.collisions[0];
    EXPECT_EQ(cs.gameObject, &target);
    EXPECT_EQ(cs.collider, target.GetComponent<SphereCollider>());
    EXPECT_EQ(ct.gameObject, &striker);
    EXPECT_NEAR(cs.selfVelocity.x, 2.f, 1e-4f);
    EXPECT_NEAR(cs.otherVelocity.x, 0.f, 1e-4f);
    // Relative velocity is self minus other, so the two reports of one impact have opposite signs:
    // 2 - 0 here and 0 - 2 for the target.
    EXPECT_NEAR(cs.relativeVelocity.x, 2.f, 1e-4f);
    EXPECT_NEAR(ct.selfVelocity.x, 0.f, 1e-4f);
    EXPECT_NEAR(ct.otherVelocity.x, 2.f, 1e-4f);
    EXPECT_NEAR(ct.relativeVelocity.x, -2.f, 1e-4f);
    // Touching point: half-way between the centres when they were one diameter apart.
    EXPECT_NEAR(cs.point.x, 1 - kBallRadius, 1e-3f);
    EXPECT_NEAR(cs.point.y, 0.f, 1e-4f);
    // And the impact itself: an elastic head-on hit swaps the velocities.
    EXPECT_NEAR(striker.GetComponent<Rigidbody>()->velocity().x, 0.f, 1e-3f);
    EXPECT_NEAR(target.GetComponent<Rigidbody>()->velocity().x, 2.f, 1e-3f);
}

TEST(PhysicsContact, IgnoredLayersPassThroughEachOtherButQueriesSeeBoth) {
    Runtime rt({});
    std::vector<std::string> log;
    BallSpec on8, on9;
    on8.layer = 8;
    on9.layer = 9;
    Physics::IgnoreLayerCollision(8, 9);
    GameObject& ghost = makeBall("ghost", {0, 0}, on8);
    GameObject& other = makeBall("other", {1, 0}, on9);
    ghost.AddComponent<Recorder>(log);
    ghost.GetComponent<Rigidbody>()->setVelocity({2, 0, 0});
    run(rt, 50);
    EXPECT_TRUE(log.empty());
    EXPECT_NEAR(ghost.transform().position().x, 2.f, 1e-3f);
    // Zero tolerance: the ignored ball must not be nudged at all while the ghost runs from 0 to 2
    // straight through it.
    EXPECT_NEAR(other.transform().position().x, 1.f, 0);
    // The mask admits only layer 9, so the ray must find the other ball although its layer is in
    // an ignored pair.
    auto hit = Physics::Raycast({-1, 0}, {1, 0, 0}, 10, 1u << 9);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &other);

    // On another layer it collides again, and so it does when the pair is allowed again.
    ghost.transform().setPosition({0, 0});
    // Only the pair 8 and 9 is ignored, so layer 10 collides. The ghost still has its speed of 2
    // and reaches the other ball after 16 of the 40 ticks.
    ghost.setLayer(10);
    run(rt, 40);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "ghost hit other");
    EXPECT_GT(other.transform().position().x, 1.1f);

    log.clear();
    Physics::IgnoreLayerCollision(8, 9, false);
    ghost.setLayer(8);
    other.transform().setPosition({3, 0});
    // The last hit left this ball moving, so its velocity is cleared along with its position. The
    // ghost then touches it after 2.64 units, within 33 ticks at 0.08 each.
    other.GetComponent<Rigidbody>()->setVelocity({0, 0, 0});
    ghost.transform().setPosition({0, 0});
    ghost.GetComponent<Rigidbody>()->setVelocity({4, 0, 0});
    run(rt, 40);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "ghost hit other");
}

}  // namespace
