/*
 * Switches the backdrop's box on and off through a reference fetched on waking; without a box both
 * calls do nothing.
 */
#include "controls/CueSpinBackgroundController.h"

using namespace engine;

CueSpinBackgroundController::CueSpinBackgroundController() {
    // Registers both methods under the names by which the engine can call them.
    registerMethod("enableCollider", &CueSpinBackgroundController::enableCollider);
    registerMethod("disableCollider", &CueSpinBackgroundController::disableCollider);
}

void CueSpinBackgroundController::Awake() { coll = gameObject().GetComponent<BoxCollider>(); }

void CueSpinBackgroundController::OnEnable() { enableCollider(); }

void CueSpinBackgroundController::enableCollider() {
    if (BoxCollider* box = coll.get()) box->setEnabled(true);
}

void CueSpinBackgroundController::disableCollider() {
    if (BoxCollider* box = coll.get()) box->setEnabled(false);
}
