#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "physics_scene.h"

using namespace engine;
using namespace physics_scene;

// A catch trigger is a hole: it takes a ball the instant the ball's centre crosses into it,
// at any speed, stops it there and moves it to its catch layer, out of reach of the rest.

namespace {

constexpr int kPlay = 0, kCaught = 5, kTrap = 2;

void run(Runtime& rt, int ticks) {
    for (int i = 0; i < ticks; ++i) rt.frame(kTick);
}

class Entries : public Behaviour {
public:
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider& other) override {
        seen.push_back("enter " + other.gameObject().name);
    }
    void OnTriggerExit(Collider& other) override {
        seen.push_back("exit " + other.gameObject().name);
    }
};

GameObject& makeHole(Vec3 at, float radius) {
    GameObject& g = GameObject::Create("hole");
    g.setLayer(kTrap);
    g.transform().setPosition(at);
    auto& c = g.AddComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = true;
    c.catchLayer = kCaught;
    return g;
}

struct SpeedCase {
    float speed;  ///< units a second, along +x toward the hole
};

class PhysicsCatch : public ::testing::TestWithParam<SpeedCase> {};

}  // namespace

TEST_P(PhysicsCatch, ABallIsStoppedWhereItsCentreCrossesIntoTheHoleAtAnySpeed) {
    Runtime rt({});
    Physics::IgnoreLayerCollision(kCaught, kPlay);
    GameObject& hole = makeHole({2, 0}, 0.3f);
    auto& entries = hole.AddComponent<Entries>();
    // A wall just behind the hole, which a ball still in play would bounce back from.
    makeBox("wall", {2.45f, 0}, {0.2f, 2, 1}, material(0, 1));
    GameObject& ball = makeBall("ball", {0, 0}, {.material = material(0, 1)});
    ball.GetComponent<Rigidbody>()->setVelocity({GetParam().speed, 0, 0});
    run(rt, 200);

    const Vec3 p = ball.transform().position();
    EXPECT_NEAR(p.x, 1.7f, 1e-3f) << "on the hole's rim, where the centre crossed it";
    EXPECT_NEAR(p.y, 0, 1e-5f);
    EXPECT_EQ(ball.GetComponent<Rigidbody>()->velocity(), Vec3::zero());
    EXPECT_EQ(ball.layer(), kCaught);
    const std::vector<std::string> once = {"enter ball"};
    EXPECT_EQ(entries.seen, once);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PhysicsCatch,
                         ::testing::Values(SpeedCase{0.5f}, SpeedCase{5}, SpeedCase{40},
                                           SpeedCase{200}),
                         [](const auto& info) {
                             return "Speed" + std::to_string(int(info.param.speed * 10));
                         });

TEST(PhysicsCatchHole, ABallPassingByWithItsCentreOutsideIsNotCaught) {
    Runtime rt({});
    GameObject& hole = makeHole({2, 0}, 0.3f);
    auto& entries = hole.AddComponent<Entries>();
    // Its surface sweeps over the hole; its centre stays 0.35 away.
    GameObject& ball = makeBall("ball", {0, 0.35f});
    ball.GetComponent<Rigidbody>()->setVelocity({5, 0, 0});
    run(rt, 60);
    EXPECT_GT(ball.transform().position().x, 4.f);
    EXPECT_EQ(ball.layer(), kPlay);
    EXPECT_TRUE(entries.seen.empty());
}

TEST(PhysicsCatchHole, ABallPutIntoTheHoleByCodeIsCaughtAtTheNextStepAndStaysIn) {
    Runtime rt({});
    Physics::IgnoreLayerCollision(kCaught, kPlay);
    GameObject& hole = makeHole({2, 0}, 0.3f);
    auto& entries = hole.AddComponent<Entries>();
    GameObject& ball = makeBall("ball", {-1, 0});
    ball.GetComponent<Rigidbody>()->Sleep();
    GameObject& other = makeBall("other", {1.2f, 0.32f});  // its centre passes outside the hole
    run(rt, 2);
    ball.transform().setPosition({2.1f, 0});
    run(rt, 2);
    EXPECT_EQ(ball.layer(), kCaught);
    // A ball still in play runs through the caught one without touching it, just outside
    // the hole.
    other.GetComponent<Rigidbody>()->setVelocity({5, 0, 0});
    run(rt, 30);
    EXPECT_NEAR(ball.transform().position().x, 2.1f, 1e-5f);
    EXPECT_GT(other.transform().position().x, 3.f);
    EXPECT_EQ(other.layer(), kPlay) << "the hole's catch layer is only for what it catches";
    const std::vector<std::string> once = {"enter ball"};
    EXPECT_EQ(entries.seen, once);
}
