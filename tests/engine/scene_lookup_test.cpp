/*
 * Checks that asking a GameObject for a component keeps giving the right answer while its
 * components change. Each case builds an object, asks for both types so that a hit or a miss could
 * be remembered, makes one change, and asks again, with or without a frame in between. A separate
 * test puts the same question by a base type and by its subtypes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/app/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

// The id tells two components of one type apart, so a case can name the one that must be found.
struct Marker : Behaviour {
    explicit Marker(int id = 0) : id(id) {}
    int id;
};
// A second type beside Marker, so that a component ahead of the Marker can go while the Marker
// stays.
struct Other : Behaviour {};

/// A lookup asked once (so that its answer is remembered), then a change to the object,
/// then the answer the object must give after it.
struct LookupCase {
    std::string name;
    std::function<void(GameObject&)> before;  ///< builds the object
    std::function<void(GameObject&)> change;
    bool endFrame;       ///< the change is followed by the end of the frame
    int expectedMarker;  ///< id of the Marker GetComponent finds, -1: none
};

class SceneLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(SceneLookup, RepeatedLookupsFollowEveryChangeOfTheObject) {
    const LookupCase& c = GetParam();
    Runtime rt({});
    GameObject& g = GameObject::Create("object");
    c.before(g);
    (void)g.GetComponent<Marker>();
    (void)g.GetComponent<Other>();
    c.change(g);
    // A lookup has to be right both straight after a change and once the frame has ended, so cases
    // choose either.
    if (c.endFrame) rt.frame(1.f / 60);
    // The second ask covers an answer remembered by the first one after the change.
    for (int ask = 0; ask < 2; ++ask) {
        Marker* m = g.GetComponent<Marker>();
        if (c.expectedMarker < 0) {
            EXPECT_EQ(m, nullptr);
        } else {
            // An assertion rather than an expectation: the next lines read through m.
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->id, c.expectedMarker);
            EXPECT_FALSE(m->isDestroyed());
        }
    }
}

// Reaches a Marker that is not first in the list, which GetComponent would not return. Gives null
// when no id matches.
Marker* markerWithId(GameObject& g, int id) {
    for (Marker* m : g.GetComponents<Marker>())
        if (m->id == id) return m;
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SceneLookup,
    testing::Values(
        LookupCase{"AddedAfterAMiss", [](GameObject&) {},
                   [](GameObject& g) { g.AddComponent<Marker>(7); }, false, 7},
        LookupCase{"DestroyedIsGoneAtOnce", [](GameObject& g) { g.AddComponent<Marker>(1); },
                   [](GameObject& g) { GameObject::DestroyComponent(g.GetComponent<Marker>()); },
                   false, -1},
        LookupCase{"DestroyedIsGoneAfterTheFrame", [](GameObject& g) { g.AddComponent<Marker>(1); },
                   [](GameObject& g) { GameObject::DestroyComponent(g.GetComponent<Marker>()); },
                   true, -1},
        LookupCase{"TheNextOneTakesOver",
                   [](GameObject& g) {
                       g.AddComponent<Marker>(1);
                       g.AddComponent<Marker>(2);
                   },
                   [](GameObject& g) { GameObject::DestroyComponent(markerWithId(g, 1)); }, true,
                   2},
        LookupCase{"AnEarlierComponentLeavesTheList",
                   [](GameObject& g) {
                       // Other is added first, so its removal can shift the Marker's place in the
                       // list; the Marker must still be found.
                       g.AddComponent<Other>();
                       g.AddComponent<Marker>(3);
                   },
                   [](GameObject& g) { GameObject::DestroyComponent(g.GetComponent<Other>()); },
                   true, 3},
        LookupCase{"ALaterOneDoesNotDisplaceTheFirst",
                   [](GameObject& g) { g.AddComponent<Marker>(1); },
                   [](GameObject& g) { g.AddComponent<Marker>(2); }, false, 1},
        LookupCase{"ReplacedInTheSameFrame", [](GameObject& g) { g.AddComponent<Marker>(1); },
                   [](GameObject& g) {
                       // No frame passes between the two steps, so neither the destroyed id 1 nor
                       // a miss may be the answer afterwards.
                       GameObject::DestroyComponent(g.GetComponent<Marker>());
                       g.AddComponent<Marker>(2);
                   },
                   true, 2}),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST(SceneLookupTypes, ABaseTypeFindsTheFirstComponentOfAnySubtype) {
    Runtime rt({});
    GameObject& g = GameObject::Create("object");
    // Asking before any collider exists makes the first answer a miss, which the added box must
    // then replace.
    EXPECT_EQ(g.GetComponent<Collider>(), nullptr);
    auto& box = g.AddComponent<BoxCollider>();
    EXPECT_EQ(g.GetComponent<Collider>(), &box);
    auto& sphere = g.AddComponent<SphereCollider>();
    EXPECT_EQ(g.GetComponent<Collider>(), &box);
    EXPECT_EQ(g.GetComponent<SphereCollider>(), &sphere);
    // No frame is run after this, so the sphere must take over at once.
    GameObject::DestroyComponent(&box);
    EXPECT_EQ(g.GetComponent<Collider>(), &sphere);
    EXPECT_EQ(g.GetComponent<BoxCollider>(), nullptr);
}

}  // namespace
