/*
 * Checks that a sphere sweep answers from the scene as it stands now, after code or the physics
 * steps have changed it. Each case gets its own Runtime and a fresh scene, sweeps it twice,
 * applies one change and sweeps again, comparing the name and distance of the hit. The early
 * sweeps matter: anything the physics kept from the old scene would show up as a wrong answer
 * after the change. No frame runs between change and sweep except in the case that rolls a ball,
 * so the queries must pick up the other edits without a step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "physics_scene.h"

using namespace engine;
using namespace physics_scene;

namespace {

/// The scene of the cases: a sweep along +x from the origin meets the ball "target" at x 2,
/// then the box "wall" (under the object "frame") at x 4, then the box "back" at x 8; the
/// ball "rolling" lies off the sweep's line and rolls onto it when the physics steps.
struct Scene {
    GameObject* target;
    // Gets no collider of its own, so moving, scaling or turning it can alter a sweep only through
    // the wall beneath it.
    GameObject* frame;
    GameObject* wall;
    GameObject* rolling;
};

constexpr int kHiddenLayer = 5;  ///< the sweep does not see it

// The wall is parented while it and the frame both sit at the origin, so its local position is
// zero. Moving the frame to 4.25 then carries the wall along and, with half of its 0.5 thickness
// in front, puts its near face at x 4. The cases that scale, turn or unparent the wall count on
// that zero local position.
Scene build() {
    Scene s;
    s.target = &makeBall("target", {2, 0});
    s.frame = &GameObject::Create("frame");
    s.wall = &makeBox("wall", {}, {0.5f, 4, 1});
    s.wall->transform().setParent(s.frame);
    s.frame->transform().localPosition = {4.25f, 0, 0};
    makeBox("back", {8.25f, 0}, {0.5f, 4, 1});
    s.rolling = &makeBall("rolling", {6, 1});
    return s;
}

struct Seen {
    std::string name;
    float distance;
};

// The distance is how far the sphere's centre travels before its surface touches, so radii must be
// taken off any expected value. Gives nullopt when nothing lies within 20 units.
std::optional<Seen> sweep() {
    const auto hit = Physics::SphereCast({0, 0}, kBallRadius, {1, 0, 0}, 20, ~(1u << kHiddenLayer),
                                         QueryTriggers::Ignore);
    if (!hit) return std::nullopt;
    return Seen{hit->gameObject->name, hit->distance};
}

/// A change made by code between two sweeps, and what the second sweep must meet.
struct ChangeCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits
    // only.
    std::string name;
    std::function<void(Runtime&, Scene&)> change;
    std::string expectedName;
    float expectedDistance;
};

class PhysicsChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(PhysicsChange, QueriesSeeWhatCodeAndTheStepsChanged) {
    const ChangeCase& c = GetParam();
    Runtime rt({});
    Scene s = build();
    for (int ask = 0; ask < 2; ++ask) {  // the same question twice, on an unchanged scene
        const auto seen = sweep();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->name, "target");
        // Two balls touch with their centres one diameter apart: 2 - 0.36 = 1.64.
        EXPECT_NEAR(seen->distance, 2 - 2 * kBallRadius, 1e-4f);
    }
    c.change(rt, s);
    const auto seen = sweep();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, c.expectedName);
    EXPECT_NEAR(seen->distance, c.expectedDistance, 1e-3f);
}

// The centre's travel up to the face, not the face itself: 4 - 0.18 = 3.82, and 7.82 for the box
// behind.
constexpr float kWallFace = 4.f - kBallRadius;  // the wall's near face at x 4
constexpr float kBackFace = 8.f - kBallRadius;

INSTANTIATE_TEST_SUITE_P(
    Changes, PhysicsChange,
    testing::Values(ChangeCase{"BallMovedByItsLocalPosition",
                               [](Runtime&, Scene& s) {
                                   s.target->transform().localPosition = {3, 0, 0};
                               },
                               "target", 3 - 2 * kBallRadius},
                    ChangeCase{"BallMovedOffTheLine",
                               [](Runtime&, Scene& s) {
                                   // At y 3 the ball is far outside the 0.18 + 0.18 reach of the
                                   // sweep, which uncovers the wall. The wall cases below start
                                   // with the same move.
                                   s.target->transform().setPosition({2, 3});
                               },
                               "wall", kWallFace},
                    ChangeCase{"WallMovedThroughItsParent",
                               [](Runtime&, Scene& s) {
                                   s.target->transform().setPosition({2, 3});
                                   // The wall itself is not touched; its near face goes from 4 to
                                   // 5 with the frame.
                                   s.frame->transform().localPosition = {5.25f, 0, 0};
                               },
                               "wall", kWallFace + 1},
                    ChangeCase{
                        "WallGrownThroughItsParentsScale",
                        [](Runtime&, Scene& s) {
                            s.target->transform().setPosition({2, 3});
                            s.frame->transform().localScale = {3, 1, 1};  // 1.5 thick, face at 3.5
                        },
                        "wall", kWallFace - 0.5f},
                    ChangeCase{"WallTurnedThroughItsParent",
                               [](Runtime&, Scene& s) {
                                   s.target->transform().setPosition({2, 3});
                                   // The wall's 4 unit side now lies along x, so its near face is
                                   // at 4.25 - 2 = 2.25 and the sweep travels 2.07.
                                   s.frame->transform().localRotation =
                                       Quat::euler(0, 0, 90);  // 4 thick
                               },
                               "wall", 4.25f - 2 - kBallRadius},
                    ChangeCase{"WallTakenOffItsParent",
                               [](Runtime&, Scene& s) {
                                   s.target->transform().setPosition({2, 3});
                                   // Its local place is now its world place: the sweep starts
                                   // inside it.
                                   s.wall->transform().setParent(nullptr, false);
                               },
                               "back", kBackFace},
                    ChangeCase{"SphereRadiusChanged",
                               [](Runtime&, Scene& s) {
                                   // Only the target's radius grows, so the sum of radii is 0.48
                                   // and the distance 1.52.
                                   s.target->GetComponent<SphereCollider>()->radius = 0.3f;
                               },
                               "target", 2 - kBallRadius - 0.3f},
                    ChangeCase{"ColliderDisabled",
                               [](Runtime&, Scene& s) {
                                   s.target->GetComponent<SphereCollider>()->setEnabled(false);
                               },
                               "wall", kWallFace},
                    ChangeCase{"WallPutOnAHiddenLayer",
                               [](Runtime&, Scene& s) {
                                   s.target->transform().setPosition({2, 3});
                                   s.wall->setLayer(kHiddenLayer);
                               },
                               "back", kBackFace},
                    ChangeCase{"WallMadeATrigger",
                               [](Runtime&, Scene& s) {
                                   s.target->transform().setPosition({2, 3});
                                   // The sweep asks for triggers to be ignored, so the wall drops
                                   // out though it has not moved.
                                   s.wall->GetComponent<BoxCollider>()->isTrigger = true;
                               },
                               "back", kBackFace},
                    ChangeCase{"BallRolledOntoTheLineByTheSteps",
                               [](Runtime& rt, Scene& s) {
                                   s.target->transform().setPosition({2, 3});
                                   // Starts one unit above the line at x 3; at 1 unit a second,
                                   // the 50 ticks bring it down to y 0, where the sweep meets it
                                   // after 2.64.
                                   s.rolling->transform().setPosition({3, 1});
                                   s.rolling->GetComponent<Rigidbody>()->setVelocity({0, -1, 0});
                                   for (int i = 0; i < 50; ++i) rt.frame(kTick);  // one second
                               },
                               "rolling", 3 - 2 * kBallRadius}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
