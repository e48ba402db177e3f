#pragma once

#include "engine/scene/GameObject.h"

/// Paints its sprite in the camera's background colour, so that it hides whatever is drawn
/// behind it (the cue where it reaches past the table under the controls).
class CueHideSetColor : public engine::Behaviour {
public:
    /// Needs the main camera and a sprite on its own object.
    void Awake() override;
};
