#pragma once

// Small physics scenes in the game's units, shared by the physics tests and benchmark: balls
// of radius 0.18 and mass 0.1 moving in the X-Y plane with Z frozen, a box of cushions, and
// the break (a 15-ball triangle and the cue ball at full power).

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace physics_scene {

using namespace engine;

constexpr float kTick = Runtime::kFixedStep;
constexpr float kBallRadius = 0.18f;
constexpr float kBallMass = 0.1f;
constexpr float kBreakSpeed = 15.5f;
/// Inner half-sizes of the box of cushions: about 28 ball diameters by 14.
constexpr float kHalfLength = 5.f, kHalfWidth = 2.5f;

inline std::shared_ptr<PhysicMaterial> material(float friction, float bounciness) {
    auto m = std::make_shared<PhysicMaterial>();
    m->dynamicFriction = m->staticFriction = friction;
    m->bounciness = bounciness;
    return m;
}

/// Puts a ball to sleep when it is nearly still, as the game's ball behaviour does.
class RestCheck : public Behaviour {
public:
    void Update() override {
        Rigidbody* rb = gameObject().GetComponent<Rigidbody>();
        if (rb && rb->velocity().sqrMagnitude() < 0.005f &&
            rb->angularVelocity().magnitude() < 0.25f)
            rb->Sleep();
    }
};

struct BallSpec {
    float radius = kBallRadius;
    float drag = 0;
    float angularDrag = 0;
    std::shared_ptr<PhysicMaterial> material;
    int layer = 0;
};

inline GameObject& makeBall(const std::string& name, const Vec3& position,
                            const BallSpec& spec = {}) {
    GameObject& g = GameObject::Create(name);
    g.setLayer(spec.layer);
    g.transform().setPosition(position);
    auto& collider = g.AddComponent<SphereCollider>();
    collider.radius = spec.radius;
    collider.material = spec.material;
    auto& rb = g.AddComponent<Rigidbody>();
    rb.setMass(kBallMass);
    rb.drag = spec.drag;
    rb.angularDrag = spec.angularDrag;
    rb.maxAngularVelocity = 150;
    rb.setConstraints(FreezePositionZ);
    return g;
}

inline GameObject& makeBox(const std::string& name, const Vec3& position, const Vec3& size,
                           std::shared_ptr<PhysicMaterial> m = nullptr, bool trigger = false) {
    GameObject& g = GameObject::Create(name);
    g.transform().setPosition(position);
    auto& box = g.AddComponent<BoxCollider>();
    box.size = size;
    box.material = std::move(m);
    box.isTrigger = trigger;
    return g;
}

/// Four cushions, 0.5 thick, around the playing area.
inline void makeCushions(std::shared_ptr<PhysicMaterial> m) {
    const float t = 0.5f;
    makeBox("north", {0, kHalfWidth + t / 2}, {2 * kHalfLength + 2 * t, t, 1}, m);
    makeBox("south", {0, -kHalfWidth - t / 2}, {2 * kHalfLength + 2 * t, t, 1}, m);
    makeBox("east", {kHalfLength + t / 2, 0}, {t, 2 * kHalfWidth, 1}, m);
    makeBox("west", {-kHalfLength - t / 2, 0}, {t, 2 * kHalfWidth, 1}, m);
}

struct Break {
    std::vector<Rigidbody*> balls;  ///< the cue ball first
};

/// The break: gravity into the table, cushions of bounciness 0.55 (0.75 against a ball),
/// balls of 0.95, a tight triangle with its apex toward the cue ball, every ball asleep,
/// and the cue ball struck through its centre at full power.
inline Break makeBreak(float drag = 0.5f) {
    Physics::setGravity({0, 0, 9.81f});
    makeCushions(material(0.2f, 0.55f));
    BallSpec spec;
    spec.drag = drag;
    spec.angularDrag = drag;
    spec.material = material(0.05f, 0.95f);
    Break b;
    auto add = [&](const std::string& name, const Vec3& p) {
        GameObject& g = makeBall(name, p, spec);
        g.AddComponent<RestCheck>();
        b.balls.push_back(g.GetComponent<Rigidbody>());
    };
    add("cue", {-2.5f, 0});
    const float gap = 1e-3f;  // racked balls almost touch
    const float spacing = 2 * kBallRadius + gap;
    int number = 1;
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k <= row; ++k)
            add(std::to_string(number++),
                {2.f + row * spacing * std::sqrt(3.f) / 2, (k - row / 2.f) * spacing});
    for (Rigidbody* rb : b.balls) rb->Sleep();
    b.balls[0]->AddForce({kBreakSpeed * kBallMass, 0, 0});
    return b;
}

/// Linear and rotational kinetic energy of the balls (solid spheres).
inline double kineticEnergy(const std::vector<Rigidbody*>& balls) {
    double e = 0;
    for (const Rigidbody* rb : balls) {
        const double r = kBallRadius;
        e += 0.5 * rb->mass() * rb->velocity().sqrMagnitude();
        e += 0.5 * 0.4 * rb->mass() * r * r * rb->angularVelocity().sqrMagnitude();
    }
    return e;
}

inline bool allAsleep(const std::vector<Rigidbody*>& balls) {
    for (const Rigidbody* rb : balls)
        if (!rb->IsSleeping()) return false;
    return true;
}

}  // namespace physics_scene
