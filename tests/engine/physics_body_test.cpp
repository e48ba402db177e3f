/*
 * Checks how a Rigidbody and its object's transform follow each other through impulses, sleep,
 * kinematic mode, bounces, scaling and reparenting. Each test makes a Runtime first, places balls
 * and boxes in it, advances it by whole physics ticks and compares the motion with values worked
 * out by hand. The runtime has to exist before the objects, and tests with several cases make a
 * fresh one for each, so no body carries over.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "physics_scene.h"

using namespace engine;
using namespace physics_scene;

namespace {

// One frame of exactly kTick for each tick, 0.02 s, so 25 ticks make the half second used below.
void run(Runtime& rt, int ticks) {
    for (int i = 0; i < ticks; ++i) rt.frame(kTick);
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(PhysicsBody, FrozenZStaysPutUnderAnOffAxisImpulseAndGravity) {
    Runtime rt({});
    Physics::setGravity({0, 0, 9.81f});
    GameObject& ball = makeBall("ball", {0, 0, -0.5f});
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    // The push has a z part and is off the centre on purpose: with z frozen, only x and y may turn
    // into motion.
    rb.AddForceAtPosition({0.1f, 0.05f, 0.3f}, ball.transform().position() + Vec3{0.05f, 0, -0.1f});
    run(rt, 25);
    EXPECT_FLOAT_EQ(ball.transform().position().z, -0.5f);
    EXPECT_FLOAT_EQ(rb.velocity().z, 0);
    expectNear(ball.transform().position(), {0.5f, 0.25f, -0.5f}, 1e-3f);  // 1 u/s for 0.5 s

    rb.setConstraints(None);  // a potted ball drops into the table
    // Gravity points along +z here, so falling raises z. Ten ticks at 9.81 give about 1.96 u/s,
    // well over the 1 asked for.
    run(rt, 10);
    EXPECT_GT(rb.velocity().z, 1.f);
    EXPECT_GT(ball.transform().position().z, -0.5f);
}

TEST(PhysicsBody, AnImpulseOffTheCentreSpinsTheBall) {
    struct Case {
        const char* name;
        Vec3 offset;  ///< from the centre, in radii
        float maxAngularVelocity;
    };
    const Case cases[] = {
        {"centre", {0, 0, 0}, 150},
        {"above the centre", {0, 0, -0.4f}, 150},
        {"left of the centre", {0, 0.5f, 0}, 150},
        {"clamped by the maximum", {0, 0, -0.4f}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt({});
        GameObject& ball = makeBall("ball", {1, 1});
        Rigidbody& rb = *ball.GetComponent<Rigidbody>();
        rb.maxAngularVelocity = c.maxAngularVelocity;
        const Vec3 impulse{0.3f, 0, 0};
        const Vec3 r = c.offset * kBallRadius;
        rb.AddForceAtPosition(impulse, ball.transform().position() + r);

        // The moment of inertia of a solid sphere, 2/5 m r².
        const float inertia = 0.4f * kBallMass * kBallRadius * kBallRadius;
        // Spin is the offset crossed with the impulse, over the inertia. Half a radius along +y
        // with a push along +x gives a spin about -z, and a push through the centre gives none.
        // Past the maximum, the direction stays and only the length is cut.
        Vec3 spin = cross(r, impulse) / inertia;
        if (spin.magnitude() > c.maxAngularVelocity)
            spin = spin.normalized() * c.maxAngularVelocity;
        expectNear(rb.velocity(), impulse / kBallMass, 1e-4f);
        expectNear(rb.angularVelocity(), spin, 1e-3f);
        run(rt, 5);  // nothing drags it: the spin lasts
        expectNear(rb.angularVelocity(), spin, 1e-3f);
        EXPECT_FALSE(rb.IsSleeping());
    }
}

TEST(PhysicsBody, ASleepingBallReadsStillUntilAMovingBallHitsIt) {
    Runtime rt({});
    GameObject& target = makeBall("target", {1, 0});
    GameObject& striker = makeBall("striker", {-1, 0});
    Rigidbody& t = *target.GetComponent<Rigidbody>();
    Rigidbody& s = *striker.GetComponent<Rigidbody>();
    t.setVelocity({0.5f, 0.5f, 0});
    t.setAngularVelocity({0, 0, 3});
    // Sleep has to discard both velocities set just above; otherwise the ball would drift during
    // the ten ticks that follow.
    t.Sleep();
    EXPECT_TRUE(t.IsSleeping());
    EXPECT_TRUE(t.velocity().approxZero());
    EXPECT_TRUE(t.angularVelocity().approxZero());
    run(rt, 10);
    EXPECT_TRUE(t.IsSleeping());
    expectNear(target.transform().position(), {1, 0}, 0);

    // Equal masses that don't bounce share the speed: 2 u/s becomes 1 each. They meet in under 1 s
    // of the 1.6 s run, which leaves the target over 0.6 s to pass x = 1.5.
    s.setVelocity({2, 0, 0});  // dead balls: they go on together at 1 u/s
    run(rt, 80);
    EXPECT_FALSE(t.IsSleeping());
    EXPECT_NEAR(t.velocity().x, 1.f, 1e-3f);
    EXPECT_GT(target.transform().position().x, 1.5f);
}

TEST(PhysicsBody, ASlowBallKeepsRollingUntilTheGameSleepsIt) {
    // Bullet's own rest timer would freeze a ball this slow after two seconds.
    Runtime rt({});
    GameObject& ball = makeBall("ball", {0, 0});
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    rb.setVelocity({0.05f, 0, 0});
    // 200 ticks are 4 s, twice that rest time, and 0.05 u/s over 4 s gives the 0.2 expected below.
    run(rt, 200);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_NEAR(rb.velocity().x, 0.05f, 1e-6f);
    EXPECT_NEAR(ball.transform().position().x, 0.2f, 1e-4f);
}

TEST(PhysicsBody, CodeThatMovesTheTransformMovesTheBody) {
    Runtime rt({});
    GameObject& rolling = makeBall("rolling", {0, 0});
    Rigidbody& r = *rolling.GetComponent<Rigidbody>();
    r.setVelocity({1, 0, 0});
    run(rt, 5);
    // A move by code changes the place and keeps the velocity: from x = -2, five ticks at 1 u/s
    // lead to -1.9.
    rolling.transform().setPosition({-2, 1});
    run(rt, 5);
    expectNear(rolling.transform().position(), {-1.9f, 1}, 1e-5f);
    expectNear(r.velocity(), {1, 0, 0}, 1e-6f);

    // Placed, then put to sleep (as the rack is built): it stays asleep where it was put.
    GameObject& racked = makeBall("racked", {3, 0});
    Rigidbody& s = *racked.GetComponent<Rigidbody>();
    racked.transform().setPosition({3, 2});
    // Sleep comes after the move, and the move must not wake the ball when the body catches up
    // with its transform on the next tick.
    s.Sleep();
    run(rt, 3);
    EXPECT_TRUE(s.IsSleeping());
    expectNear(racked.transform().position(), {3, 2}, 0);
    // Put to sleep, then moved (as a potted ball placed in the tray): the move wakes it.
    s.setConstraints(None);
    racked.transform().setPosition({3, 1});
    run(rt, 3);
    EXPECT_FALSE(s.IsSleeping());
    EXPECT_GT(s.velocity().z, 0.f) << "it falls under gravity";
}

TEST(PhysicsBody, AKinematicBodyMovesOnlyByItsTransform) {
    Runtime rt({});
    GameObject& wall = makeBall("kinematic", {0, 0});
    Rigidbody& k = *wall.GetComponent<Rigidbody>();
    // From here on forces, impulses and setVelocity must leave the body still; only the transform
    // moves it.
    k.setKinematic(true);
    k.AddForce({1, 0, 0});
    k.AddForceAtPosition({0, 1, 0}, {0.1f, 0, 0});
    k.setVelocity({3, 0, 0});
    run(rt, 10);
    EXPECT_TRUE(k.velocity().approxZero());
    EXPECT_TRUE(k.angularVelocity().approxZero());
    expectNear(wall.transform().position(), {0, 0}, 0);

    wall.transform().setPosition({2, 0});
    run(rt, 1);
    expectNear(wall.transform().position(), {2, 0}, 0);

    // A ball bounces off it as off a wall, and it does not budge.
    BallSpec bouncy;
    bouncy.material = material(0, 1);
    GameObject& ball = makeBall("ball", {0, 0}, bouncy);
    // Both sides need bounciness 1, because a pair uses the average. The ball then returns with
    // its full 3 u/s, reversed.
    wall.GetComponent<SphereCollider>()->material = material(0, 1);
    ball.GetComponent<Rigidbody>()->setVelocity({3, 0, 0});
    run(rt, 40);
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().x, -3.f, 1e-3f);
    expectNear(wall.transform().position(), {2, 0}, 0);
}

TEST(PhysicsBody, AMaterialPairBouncesWithTheAverageBounciness) {
    struct Case {
        float ball, wall, expected;
    };
    const Case cases[] = {{0.9f, 0.5f, 0.7f}, {1, 1, 1}, {0.95f, 0.55f, 0.75f}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ball " << c.ball << " wall " << c.wall);
        Runtime rt({});
        makeBox("wall", {2, 0}, {0.5f, 4, 1}, material(0, c.wall));
        BallSpec spec;
        spec.material = material(0, c.ball);
        Rigidbody& rb = *makeBall("ball", {0, 0}, spec).GetComponent<Rigidbody>();
        // With 0.9 against 0.5 the pair bounces at 0.7, so 4 u/s comes back as -2.8.
        rb.setVelocity({4, 0, 0});
        run(rt, 50);
        EXPECT_NEAR(rb.velocity().x, -4.f * c.expected, 1e-3f);
    }
}

TEST(PhysicsBody, ScalingAnObjectScalesItsCollider) {
    Runtime rt({});
    GameObject& small = makeBall("small", {0, 0});
    SphereCollider& collider = *small.GetComponent<SphereCollider>();
    expectNear(collider.boundsExtents(), Vec3::one() * kBallRadius, 1e-6f);
    small.transform().localScale = Vec3::one() * 0.33f;
    expectNear(collider.boundsExtents(), Vec3::one() * kBallRadius * 0.33f, 1e-6f);

    // A cast and a ball both meet the shrunken sphere, not the old one.
    auto hit = Physics::SphereCast({-2, 0}, 0.1f, {1, 0, 0}, 5);
    ASSERT_TRUE(hit);
    // The cast stops when the surfaces touch: the 2 between the centres, less the cast's radius
    // and the scaled one.
    EXPECT_NEAR(hit->distance, 2 - 0.1f - 0.33f * kBallRadius, 1e-4f);

    struct Probe : Behaviour {
        Vec3 point;
        int hits = 0;
        void OnCollisionEnter(const Collision& c) override {
            point = c.point;
            ++hits;
        }
    };
    Probe& probe = small.AddComponent<Probe>();
    small.GetComponent<Rigidbody>()->setKinematic(true);  // stays where it is
    makeBall("big", {2, 0}).GetComponent<Rigidbody>()->setVelocity({-2, 0, 0});
    run(rt, 60);
    // Exactly one enter call, although the balls may stay in touch for many ticks.
    ASSERT_EQ(probe.hits, 1);
    EXPECT_NEAR(distance(probe.point, small.transform().position()), 0.33f * kBallRadius, 1e-3f);
}

TEST(PhysicsBody, AReparentedBallKeepsItsWorldPlaceAndMotion) {
    Runtime rt({});
    GameObject& widget = GameObject::Create("widget");
    widget.transform().setPosition({3, 1, 0});
    widget.transform().setEulerAngles({0, 0, 30});
    widget.transform().localScale = {2, 2, 2};
    GameObject& ball = makeBall("ball", {0, 0});
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    rb.setVelocity({1, 0.5f, 0});
    run(rt, 10);
    const Vec3 before = ball.transform().position();
    // The parent is moved, turned by 30 degrees and scaled by 2, so the local position must be
    // recomputed for the world position to stay the same.
    ball.transform().setParent(&widget);
    expectNear(ball.transform().position(), before, 1e-5f);
    run(rt, 10);
    expectNear(ball.transform().position(), before + Vec3{0.2f, 0.1f, 0}, 1e-4f);
    expectNear(rb.velocity(), {1, 0.5f, 0}, 1e-5f);

    // Moving the parent carries the ball: code moved it, so the body follows.
    widget.transform().setPosition({4, 1, 0});
    run(rt, 1);
    // Ten ticks of rolling gave (0.2, 0.1), the parent's move adds 1 in x, and one more tick adds
    // (0.02, 0.01).
    expectNear(ball.transform().position(), before + Vec3{1.22f, 0.11f, 0}, 1e-4f);
}

}  // namespace
