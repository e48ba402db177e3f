/*
 * Waits before it judges: every trigger entry starts a coroutine, and the object's layer is
 * checked only after the one-second wait, not on entry.
 */
#include "match/ballhide.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

using namespace engine;

void ballhide::OnTriggerEnter(Collider& other) {
    StartCoroutine(hideLater(Ref<GameObject>(&other.gameObject())));
}

Coroutine ballhide::hideLater(Ref<GameObject> object) {
    co_await WaitForSeconds{1.0f};
    GameObject* g = object.get();
    if (!g || g->layer() != kHiddenLayer) co_return;
    Log::print("ballname", g->name);
    g->SetActive(false);
}
