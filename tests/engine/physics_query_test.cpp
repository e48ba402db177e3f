/*
 * Checks what sphere casts and raycasts return: the nearest shape they admit, with its distance,
 * point and normal. The scenes are laid out so that each shape to be skipped lies nearer than the
 * expected hit, and a wrong filter would therefore change the answer. No frame is ever run, so the
 * queries must see objects as soon as they are created.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "physics_scene.h"

using namespace engine;
using namespace physics_scene;

namespace {

// Includes the cue ball's layer, so that ball can be skipped only because the cast starts inside
// it, not because of the mask.
constexpr std::uint32_t kBallLayers = (1u << 0) | (1u << 8);

TEST(PhysicsQuery, SphereCastSkipsMaskedLayersTriggersAndWhatItStartsIn) {
    Runtime rt({});
    BallSpec cue, masked;
    cue.layer = 8;
    masked.layer = 9;
    // The cast starts at the cue ball's centre, inside its own sphere, as the aim sweep does.
    makeBall("cue", {0, 0}, cue);
    makeBall("neighbour", {0, 0.3f});  // overlaps the cast sphere at its origin
    makeBall("masked", {1, 0}, masked);
    makeBox("pocket", {1.6f, 0}, {0.2f, 0.2f, 1}, nullptr, true);
    GameObject& target = makeBall("target", {2.5f, 0.1f});
    makeBox("cushion", {4, 0}, {0.5f, 4, 1});

    auto hit =
        Physics::SphereCast({0, 0}, kBallRadius, {1, 0, 0}, 10, kBallLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &target);
    EXPECT_EQ(hit->collider, target.GetComponent<SphereCollider>());
    // The centres meet at one diameter: 2.5 - sqrt(0.36^2 - 0.1^2) along x.
    const float along = 2.5f - std::sqrt(0.36f * 0.36f - 0.01f);
    // About 2.5 - 0.346 = 2.154, less than the target's own x because the hit is off centre.
    EXPECT_NEAR(hit->distance, along, 1e-4f);
    const Vec3 normal = (Vec3{along, 0} - Vec3{2.5f, 0.1f}).normalized();
    EXPECT_NEAR(hit->normal.x, normal.x, 1e-4f);
    EXPECT_NEAR(hit->normal.y, normal.y, 1e-4f);
    // The normal points from the target back toward the cast sphere, so the contact point lies one
    // radius from the target's centre along it.
    EXPECT_NEAR(hit->point.x, 2.5f + normal.x * kBallRadius, 1e-4f);

    auto withTriggers = Physics::SphereCast({0, 0}, kBallRadius, {1, 0, 0}, 10, kBallLayers,
                                            QueryTriggers::Collide);
    ASSERT_TRUE(withTriggers);
    EXPECT_EQ(withTriggers->gameObject->name, "pocket");
    // The trigger's near face is at 1.5, so the centre travels 1.32.
    EXPECT_NEAR(withTriggers->distance, 1.5f - kBallRadius, 1e-4f);

    // One unit lower the sphere clears the balls and the pocket, and only the 4 unit high cushion
    // is in its way.
    auto beyond = Physics::SphereCast({0, -1}, kBallRadius, {1, 0, 0}, 10, kBallLayers);
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->gameObject->name, "cushion");
    EXPECT_NEAR(beyond->distance, 3.75f - kBallRadius, 1e-4f);
    EXPECT_NEAR(beyond->normal.x, -1.f, 1e-5f);
    EXPECT_NEAR(beyond->point.x, 3.75f, 1e-5f);

    EXPECT_FALSE(Physics::SphereCast({0, -1}, kBallRadius, {1, 0, 0}, 3, kBallLayers))
        << "the cushion lies beyond the cast's reach";
    // Behind the origin there are only the two balls the cast already overlaps, and neither may
    // count as a hit.
    EXPECT_FALSE(Physics::SphereCast({0, 0}, kBallRadius, {-1, 0, 0}, 10, kBallLayers));
}

TEST(PhysicsQuery, SphereCastHitsABallItJustTouchesWhenHeadingIntoIt) {
    Runtime rt({});
    // Exactly one diameter away, the ball touches without overlapping. It is hit at distance 0
    // when the cast heads into it, and left out when the cast heads away.
    makeBall("touching", {2 * kBallRadius, 0});
    auto into = Physics::SphereCast({0, 0}, kBallRadius, {1, 0, 0}, 5);
    ASSERT_TRUE(into);
    EXPECT_NEAR(into->distance, 0.f, 1e-4f);
    EXPECT_FALSE(Physics::SphereCast({0, 0}, kBallRadius, {-1, 0, 0}, 5));
}

TEST(PhysicsQuery, RaycastPicksTheFrontMostShape) {
    Runtime rt({});
    makeBox("table", {0, 0, 1}, {10, 6, 1});
    makeBox("panel", {3, 0, -1}, {2, 2, 0.1f});
    makeBall("ball", {0, 0, -0.5f});
    makeBox("hidden", {0, 0, -0.2f}, {0.1f, 0.1f, 0.1f}, nullptr, true);
    struct Case {
        Vec3 at;
        QueryTriggers triggers;
        const char* expected;
        float surfaceZ;
    };
    // The rays run toward +z, so the front is the lowest z. At (0.1, 0.1) the ray is off the
    // ball's axis by a squared 0.02, and the surface lies sqrt(0.0324 - 0.02), about 0.111, before
    // the centre.
    const Case cases[] = {
        {{0, 0}, QueryTriggers::Collide, "ball", -0.5f - kBallRadius},
        {{0.1f, 0.1f}, QueryTriggers::Collide, "ball", -0.5f - std::sqrt(0.0324f - 0.02f)},
        {{3, 0.5f}, QueryTriggers::Collide, "panel", -1.05f},
        {{-3, 1}, QueryTriggers::Collide, "table", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto hit = Physics::Raycast({c.at.x, c.at.y, -1000}, {0, 0, 1}, 4000, Physics::AllLayers,
                                    c.triggers);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject->name, c.expected);
        EXPECT_NEAR(hit->point.z, c.surfaceZ, 1e-3f);
        EXPECT_NEAR(hit->distance, c.surfaceZ + 1000, 1e-2f);
        EXPECT_LT(hit->normal.z, 0.f);
    }
    // A ray that starts inside a shape does not see it.
    auto fromInside = Physics::Raycast({-3, 1, 1}, {0, 0, 1}, 10);
    EXPECT_FALSE(fromInside);
    auto trigger =
        Physics::Raycast({0, 0, -0.3f}, {0, 0, 1}, 1, Physics::AllLayers, QueryTriggers::Collide);
    ASSERT_TRUE(trigger);
    // The start at z -0.3 is just past the ball, which ends at -0.32, so the trigger's face at
    // -0.25 comes first. With triggers ignored, the same ray goes on to the table at 0.5.
    EXPECT_EQ(trigger->gameObject->name, "hidden");
    auto noTrigger =
        Physics::Raycast({0, 0, -0.3f}, {0, 0, 1}, 1, Physics::AllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(noTrigger);
    EXPECT_EQ(noTrigger->gameObject->name, "table");
}

}  // namespace
