/*
 * Looks up the animators and the cue controller on waking; a press then marks the selector as
 * shown and plays its state.
 */
#include "controls/CueSpinShow.h"

#include "match/CueController.h"

using namespace engine;

void CueSpinShow::Awake() {
    if (GameObject* big = bigCueSpin.get()) anim = big->GetComponent<Animator>();
    if (GameObject* rect = blackRect.get()) anim2 = rect->GetComponent<Animator>();
    if (GameObject* white = GameObject::Find("WhiteBall"))
        cueControllerScript = white->GetComponent<CueController>();
}

void CueSpinShow::OnMouseDown() {
    CueController* cue = cueControllerScript.get();
    if (!cue || !cue->isServer || cue->shotMyTurnDone) return;
    // Set even when there is no animator to play.
    cue->spinShowed = true;
    if (Animator* a = anim.get()) a->Play("CueSpinFade");
}
