#pragma once

#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

class LockZPosition;

/// A soft shadow just behind its ball, pushed a little away from the table's centre as if
/// lit from above the middle of the table. Once the ball leaves play the shadow is hidden
/// and stays hidden for the rest of the level.
class FakeShadowController : public engine::Behaviour {
public:
    /// The template is given at construction, since a ball made from a template during play
    /// wakes as soon as the component is added.
    explicit FakeShadowController(engine::Prefab shadowTemplate = {})
        : shadowTemplate(std::move(shadowTemplate)) {}

    engine::Prefab shadowTemplate;  ///< builds the shadow object
    engine::Ref<engine::GameObject> shadow;
    engine::Ref<engine::GameObject> table;
    engine::Ref<LockZPosition> script;

    /// How far the shadow sits from the ball, sideways and behind.
    static constexpr float kOffset = 0.04f;

    /// Needs an active scene object "Table" at the centre of the table in play and the
    /// ball's LockZPosition.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
