#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"

class CueController;

/// The large cue ball of the spin selector: moves its marker within a disc and writes the
/// spin offset into the cue controller. Presses count only while the selector is open.
class SpinController : public engine::Behaviour {
public:
    SpinController();

    engine::Ref<engine::GameObject> circle1;
    engine::Ref<engine::GameObject> circle2;
    bool mouseDown = false;
    engine::Vec3 initialPosStart;
    engine::Vec3 initialPos;
    engine::Vec3 initialPosCircle2;
    bool firstTouchDone = false;
    engine::Ref<engine::Animator> anim;
    engine::Ref<CueController> cueControllerScript;
    engine::Ref<engine::GameObject> blackRect;
    engine::Ref<engine::Animator> anim2;
    engine::Vec3 localPosInit;
    bool fT = false;
    engine::Vec3 centerStart;

    static constexpr float kMarkerRadius = 1.65f;

    void Awake() override;
    void OnMouseDown() override;
    void OnMouseOver() override;
    void OnMouseUp() override;

    void hideController();
    void resetPositions();
};
