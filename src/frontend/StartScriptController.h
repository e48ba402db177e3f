#pragma once

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

/// The start screen of the account front end: the splash for a signed-in player, the
/// sign-in screen otherwise.
class StartScriptController : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> splashCanvas;
    engine::Ref<engine::GameObject> LoginCanvas;
    engine::Ref<engine::GameObject> menuCanvas;

    StartScriptController();
    void Start() override;
    /// Shows `menuCanvas` (it hides nothing, whatever the name says).
    void HideAllElements();
};
