/*
 * Averages the frame rate over an interval and writes it to the Text on the same object. Update
 * takes in one frame per call and, once the interval has run out, shows the mean and starts a new
 * interval.
 */
#include "frontend/HUDFPS.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"

using namespace engine;

Color HUDFPS::colorFor(float fps) {
    if (fps < 10) return Color(1, 0, 0);
    if (fps < 30) return Color(1, 0.92f, 0.016f);
    return Color(0, 1, 0);
}

void HUDFPS::Start() {
    if (!gameObject().GetComponent<Text>()) {
        Log::line("UtilityFramesPerSecond needs a Text component!");
        setEnabled(false);
        return;
    }
    timeleft = updateInterval;
}

void HUDFPS::Update() {
    const float dt = Time::deltaTime();
    timeleft -= dt;
    // At time scale 1 a frame of 0.02 s adds 50. A zero delta is left out, as it would divide by
    // zero.
    if (dt > 0) accum += Time::timeScale() / dt;
    // Counted before the readout, so the mean never divides by zero frames.
    ++frames;
    if (timeleft > 0) return;
    // The colour goes by the figure as shown, so 29.999 reads "30.00" in green.
    const float fps = std::round(accum / static_cast<float>(frames) * 100.f) / 100.f;
    if (auto* label = gameObject().GetComponent<Text>()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f FPS", fps);
        label->text = text;
        label->color = colorFor(fps);
    }
    timeleft = updateInterval;
    accum = 0;
    frames = 0;
}
