/*
 * Moves a separate shadow object along with the ball each frame, until the ball goes out of play.
 */
#include "controls/FakeShadowController.h"

#include "match/LockZPosition.h"

using namespace engine;

void FakeShadowController::Awake() {
    if (shadowTemplate) shadow = &shadowTemplate();
    table = GameObject::Find("Table");
    script = gameObject().GetComponent<LockZPosition>();
}

void FakeShadowController::Update() {
    GameObject* picture = shadow.get();
    LockZPosition* ball = script.get();
    if (!picture) return;
    if (!ball || !ball->ballActive) {
        picture->SetActive(false);
        setEnabled(false);
        return;
    }
    const Vec3 at = transform().position();
    const GameObject* centre = table.get();
    // Only the direction counts, not the distance: a ball at (3, 4) from the centre, at equal
    // depth, gets the offset (0.024, 0.032).
    const Vec3 away =
        centre ? (at - centre->transform().position()).normalized() * kOffset : Vec3::zero();
    picture->transform().setPosition({at.x + away.x, at.y + away.y, at.z + kOffset});
}

// The shadow is an object of its own, made in Awake.
void FakeShadowController::OnDestroy() { GameObject::Destroy(shadow.get()); }
