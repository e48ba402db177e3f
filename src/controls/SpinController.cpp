/*
 * Turns a drag on the spin selector into a spin offset for the cue. Awake finds the objects and
 * records rest positions; a press starts a drag while the selector is open; OnMouseOver then moves
 * the marker, shifts the dot by the same distance and writes trickShotAdd; the release closes the
 * selector. Marker and dot keep their places on closing, until resetPositions puts them back and
 * clears the offset. Pressing and dragging also need the cue's isServer.
 */
#include "controls/SpinController.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "match/CueController.h"

using namespace engine;

SpinController::SpinController() {
    registerMethod("hideController", &SpinController::hideController);
    registerMethod("resetPositions", &SpinController::resetPositions);
}

void SpinController::Awake() {
    if (GameObject* rect = blackRect.get()) anim2 = rect->GetComponent<Animator>();
    if (GameObject* big = GameObject::Find("cueSpinBallBig")) anim = big->GetComponent<Animator>();
    if (GameObject* white = GameObject::Find("WhiteBall"))
        cueControllerScript = white->GetComponent<CueController>();
    // Both rest positions must be read before a drag moves anything: resetPositions restores them,
    // and the spin is measured from the dot's.
    if (GameObject* dot = circle2.get()) initialPosStart = dot->transform().localPosition;
    if (GameObject* marker = circle1.get()) localPosInit = marker->transform().localPosition;
}

void SpinController::OnMouseDown() {
    // A press while the ball fades out after closing would never see its release handled
    // (closing ignores releases while closed), and the marker would then follow a hovering
    // pointer the next time the selector opens.
    CueController* cue = cueControllerScript.get();
    if (!cue || !cue->isServer || !cue->spinShowed) return;
    GameObject* marker = circle1.get();
    GameObject* dot = circle2.get();
    if (!marker || !dot) return;
    if (!firstTouchDone) {
        firstTouchDone = true;
        initialPos = marker->transform().position();
        initialPosCircle2 = dot->transform().localPosition;
    }
    // hideController clears firstTouchDone but not fT, so the disc's centre is taken once, at the
    // first accepted press. Later presses may find the marker off centre and must not shift the
    // disc.
    if (!fT) {
        fT = true;
        centerStart = marker->transform().position();
        Log::print(centerStart.x, "  ", centerStart.y);
    }
    mouseDown = true;
}

void SpinController::OnMouseOver() {
    CueController* cue = cueControllerScript.get();
    Camera* cam = Camera::main();
    GameObject* marker = circle1.get();
    GameObject* dot = circle2.get();
    if (!cue || !cue->isServer || !mouseDown || !cam || !marker || !dot) return;

    const float markerZ = marker->transform().position().z;
    // The third value is a depth from the camera, not a scene z: with the camera at z -10 and the
    // marker at -4 it is 6.
    Vec3 p = cam->ScreenToWorldPoint({Input::mousePosition().x, Input::mousePosition().y,
                                      markerZ - cam->transform().position().z});
    p.z = markerZ;
    // The marker never leaves the disc of radius 1.65 around the selector's centre.
    const Vec3 fromCentre{p.x - centerStart.x, p.y - centerStart.y, 0};
    // An offset of (3, 4) has length 5, so it is cut to (0.6, 0.8) * 1.65 = (0.99, 1.32).
    if (fromCentre.magnitude() > kMarkerRadius) {
        const Vec3 edge = centerStart + fromCentre.normalized() * kMarkerRadius;
        p = {edge.x, edge.y, p.z};
    }
    marker->transform().setPosition({p.x, p.y, -4.04f});

    const float dX = p.x - initialPos.x, dY = p.y - initialPos.y;
    dot->transform().localPosition = initialPosCircle2 + Vec3{dX, dY, 0};
    const Vec3 d = dot->transform().localPosition - initialPosStart;
    // A dot 1.0 right of and 0.5 above its rest position gives (0, -0.05, -0.025).
    cue->trickShotAdd = {0, -d.x / 20.f, -d.y / 20.f};
}

void SpinController::OnMouseUp() { hideController(); }

void SpinController::hideController() {
    CueController* cue = cueControllerScript.get();
    // Closing a closed selector does nothing, so the fades are not started twice.
    if (!cue || !cue->spinShowed) return;
    mouseDown = false;
    firstTouchDone = false;
    cue->spinShowed = false;
    if (Animator* a = anim.get()) a->Play("CueSpinFadeOut");
    if (Animator* a = anim2.get()) a->Play("ChangeAlphaBackwards");
    if (GameObject* rect = blackRect.get())
        if (auto* box = rect->GetComponent<BoxCollider>()) box->setEnabled(false);
}

void SpinController::resetPositions() {
    if (GameObject* marker = circle1.get()) marker->transform().localPosition = localPosInit;
    if (GameObject* dot = circle2.get()) dot->transform().localPosition = initialPosStart;
    // Looks again in case the ball could not be found in Awake.
    if (!cueControllerScript)
        if (GameObject* white = GameObject::Find("WhiteBall"))
            cueControllerScript = white->GetComponent<CueController>();
    if (CueController* cue = cueControllerScript.get()) cue->trickShotAdd = {};
}
