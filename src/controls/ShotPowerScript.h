#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"

class CueController;

/// The power bar: pulling its knob down and letting go fires a shot of strength 1 to 50.
class ShotPowerScript : public engine::Behaviour {
public:
    ShotPowerScript();

    /// The one power bar of the game scene.
    static inline engine::Ref<ShotPowerScript> instance;

    engine::Ref<CueController> cueScript;
    engine::Ref<engine::GameObject> shotColorIndicator;
    engine::Color initColor;
    engine::Ref<engine::GameObject> posEnd;
    bool mouseDown = false;
    engine::Ref<engine::GameObject> cue;  ///< the knob
    engine::Ref<engine::GameObject> cueMain;
    engine::Ref<engine::GameObject> cueMainMoveTo;
    engine::Vec3 initialPos;
    float initYPos = 0;
    engine::Ref<engine::GameObject> mainObject;
    engine::Ref<engine::Animator> anim;
    bool deactivateDone = false;
    engine::Vec3 initMainCuePos;
    engine::Vec3 initMainCouPositionDetector;

    void Awake() override;
    void Update() override;
    void OnMouseDown() override;
    void OnMouseUp() override;

    void deactivate();
    void resetCue();
    void setIndicatorColor();
};
