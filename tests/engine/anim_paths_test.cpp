/*
 * Checks how an animation track's slash-separated path picks the object it moves. Each case builds
 * the chain root, arm, hand, puts an Animator on root and plays a clip with a single track. All
 * three objects are then measured, so a track that moves the wrong one fails as surely as one that
 * moves nothing.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "helpers/Harness.h"

using namespace engine;
using testing_support::Harness;

namespace {

/// Each case moves the descendant its track's path names; a path to nothing moves nothing.
struct PathCase {
    const char* path;
    const char* moved;  ///< the object that moves, or "" for none
};

class AnimPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(AnimPaths, ATrackMovesTheDescendantItsPathNames) {
    Harness h;
    GameObject& root = GameObject::Create("root");
    GameObject& arm = GameObject::Create("arm");
    arm.transform().setParent(&root, false);
    GameObject& hand = GameObject::Create("hand");
    hand.transform().setParent(&arm, false);
    AnimationClip clip;
    clip.length = 1.f;
    clip.tracks.push_back({GetParam().path,
                           AnimationTrack::Property::LocalPosition,
                           {{0.f, {0, 0, 0, 0}}, {1.f, {2, 0, 0, 0}}}});
    auto& animator = root.AddComponent<Animator>();
    animator.addState("Reach", clip);
    animator.Play("Reach");
    // Halfway through the one-second clip, x has gone from 0 to about 1; the 0.1 tolerance leaves
    // room for frame timing.
    h.runFor(0.5f);
    for (GameObject* g : {&root, &arm, &hand}) {
        const bool moves = g->name == GetParam().moved;
        // Local positions are compared because a moving parent would also shift its children's
        // world positions.
        EXPECT_NEAR(g->transform().localPosition.x, moves ? 1.f : 0.f, 0.1f) << g->name;
    }
    h.runFor(1.f);  // the last key holds, path after path
    for (GameObject* g : {&root, &arm, &hand})
        EXPECT_NEAR(g->transform().localPosition.x, g->name == GetParam().moved ? 2.f : 0.f, 1e-4f)
            << g->name;
}

// An empty path means the animator's own object, extra slashes are ignored, and a bare "hand" is
// found although it is not a direct child of root.
INSTANTIATE_TEST_SUITE_P(Paths, AnimPaths,
                         ::testing::Values(PathCase{"", "root"}, PathCase{"arm", "arm"},
                                           PathCase{"arm/hand", "hand"},
                                           PathCase{"arm//hand/", "hand"}, PathCase{"hand", "hand"},
                                           PathCase{"arm/missing", ""},
                                           PathCase{"missing/hand", ""}));

}  // namespace
