/*
 * Answers input queries from the frame state held by the current runtime and keeps none of its
 * own. Queries just read that state; `feed` and `setAxisScale` pass changes on to the runtime.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/app/Runtime.h"

namespace engine {

namespace {
const Runtime::InputState& state() { return Runtime::current().input(); }
}  // namespace

// Button 0 is the only pointer button; other numbers read as not pressed.
bool Input::GetMouseButtonDown(int button) { return button == 0 && state().down; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && state().up; }
bool Input::GetMouseButton(int button) { return button == 0 && state().held; }
Vec3 Input::mousePosition() { return {state().position.x, state().position.y, 0}; }
Vec3 Input::previousMousePosition() { return {state().lastPosition.x, state().lastPosition.y, 0}; }

float Input::GetAxis(std::string_view axis) {
    const auto& s = state();
    // Makes a drag over the same share of the screen count the same: at 1440 pixels high the
    // factor is 0.5, so 100 pixels read as 50. The max avoids dividing by a zero height.
    const float toReference = 720.f / float(std::max(1, Runtime::current().screenHeight()));
    if (axis == "Mouse X") return s.frameDelta.x * toReference * s.axisScale;
    if (axis == "Mouse Y") return s.frameDelta.y * toReference * s.axisScale;
    return 0;
}

float Input::axisScale() { return state().axisScale; }
void Input::setAxisScale(float scale) { Runtime::current().input().axisScale = scale; }

// Searches the keys released this frame, so several may be reported in one frame.
bool Input::GetKeyUp(KeyCode key) {
    const auto& k = state().keysUp;
    return std::find(k.begin(), k.end(), key) != k.end();
}
bool Input::GetKeyDown(KeyCode key) {
    const auto& k = state().keysDown;
    return std::find(k.begin(), k.end(), key) != k.end();
}

const std::string& Input::inputString() { return state().text; }

void Input::feed(const InputEvent& event) { Runtime::current().feed(event); }

}  // namespace engine
