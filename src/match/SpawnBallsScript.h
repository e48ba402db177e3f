/*
 * Declares the component that lays out the rack and detects the end of a shot, with per-ball lists
 * that `Start` sizes together.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

class CueController;
class LockZPosition;

/// Builds the rack on the active table's markers, then watches for the end of each shot.
class SpawnBallsScript : public engine::Behaviour {
public:
    engine::Prefab ballTemplate;
    engine::Ref<engine::GameObject> cueBall;
    // Entry 0 is the cue ball. `renderers`, `rigidbodies` and `enabledScripts` use the same
    // indexes, so a change to one list must be made in all four.
    std::vector<engine::Ref<engine::GameObject>> balls;
    std::vector<std::shared_ptr<engine::Texture>> texturesArray;
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
    std::vector<engine::Ref<LockZPosition>> enabledScripts;
    int updateCount = 0;
    engine::Ref<CueController> cueControllerScript;

    void Start() override;
    void Update() override;
};
