/*
 * Raises the shared isDrageDecrese flag from press to release, and during the drag ties the
 * texture offset to the pointer's height.
 */
#include "controls/offsetRotate.h"

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

void offsetRotate::Awake() {
    GlobalGameHandler::isDrageDecrese = false;
    rend = gameObject().GetComponent<MeshRenderer>();
}

void offsetRotate::OnMouseDown() { GlobalGameHandler::isDrageDecrese = true; }

void offsetRotate::OnMouseDrag() {
    AudioSource* tick = gameObject().GetComponent<AudioSource>();
    // OnMouseUp leaves the source disabled, so a drag enables it before Play.
    if (tick) tick->setEnabled(true);
    if (MeshRenderer* strip = rend.get())
        if (Camera* cam = Camera::main()) {
            const float y = cam->ScreenToWorldPoint(Input::mousePosition()).y;
            // The offset follows absolute height: y 7.5 gives 0.5, half a picture.
            strip->material->SetTextureOffset("_MainTex", {0, y / kUnitsPerRepeat});
        }
    if (tick) tick->Play();
}

void offsetRotate::OnMouseUp() {
    GlobalGameHandler::isDrageDecrese = false;
    if (auto* tick = gameObject().GetComponent<AudioSource>()) tick->setEnabled(false);
}
