/*
 * Forwards to the clock of the current `Runtime` and keeps no state of its own.
 */
#include "engine/time/Time.h"

#include "engine/app/Runtime.h"

namespace engine {

// `time` and `deltaTime` switch on the same flag, so code called from both frame and physics ticks
// gets a matching pair of values.
float Time::time() {
    const auto& c = Runtime::current().clock();
    return float(c.inFixed ? c.fixedTime : c.time);
}
float Time::deltaTime() {
    const auto& c = Runtime::current().clock();
    return c.inFixed ? Runtime::kFixedStep : c.deltaTime;
}
float Time::unscaledDeltaTime() { return Runtime::current().clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Runtime::kFixedStep; }
float Time::timeScale() { return Runtime::current().clock().timeScale; }
void Time::setTimeScale(float scale) { Runtime::current().clock().timeScale = scale; }
long Time::frameCount() { return Runtime::current().clock().frameCount; }
bool Time::inFixedStep() { return Runtime::current().clock().inFixed; }

}  // namespace engine
