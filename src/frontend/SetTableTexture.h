#pragma once

#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

/// On the table's picture in the game scene: when the scene starts, it and `downside` show
/// the picture of the chosen table (the first picture while the first-run game is ahead).
/// A picture is a sprite renderer's sprite or a mesh renderer's main texture.
class SetTableTexture : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> downside;
    std::vector<std::shared_ptr<engine::Texture>> sprites;  ///< by table number

    void Start() override;
};
