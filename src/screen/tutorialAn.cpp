/*
 * Steps through two tutorial hints as the player touches the screen, keeping its place in a
 * counter shared through GlobalGameHandler.
 */
#include "screen/tutorialAn.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

void tutorialAn::Start() {
    // The counter is static and outlives this object, so each start rewinds it to the first step.
    GlobalGameHandler::tutoral_anim = 0;
    setActive(tutorial1, true);
}

void tutorialAn::Update() {
    if (Input::GetMouseButtonDown(0)) {
        // A press only sets the flag; the step waits for a later frame without one.
        isTouched = true;
        return;
    }
    if (!isTouched) return;
    isTouched = false;

    int& step = GlobalGameHandler::tutoral_anim;
    if (step == 0) {
        setActive(tutorial1, true);
        Log::line("anim 1");
    } else if (step == 1) {
        const GameObject* line = lineRend.get();
        if (line && line->activeInHierarchy()) {
            setActive(tutorial1, false);
            setActive(tutorial2, true);
            Log::line("anim 2");
        }
    } else {
        setActive(tutorial1, false);
        setActive(tutorial2, false);
        Log::line("anim 3");
    }
    ++step;
}
