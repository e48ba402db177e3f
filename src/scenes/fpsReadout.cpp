/*
 * Builds a small green text on a canvas of its own, attaches HUDFPS to it and keeps that canvas
 * alive when another scene loads.
 */
#include "scenes/fpsReadout.h"

#include "engine/scene/GameObject.h"
#include "frontend/HUDFPS.h"
#include "scenes/menuWidgets.h"

using namespace engine;

void showFpsReadout() {
    GameObject& canvas = menuWidgets::canvas("FpsCanvas", 100);
    GameObject::DontDestroyOnLoad(canvas);
    Text& text = menuWidgets::label(canvas, "FPS", "", {0.f, 0.f}, {90, 64}, {170, 28}, 20,
                                    Color(0, 1, 0), true);
    text.alignment = Text::Align::Left;
    text.gameObject().AddComponent<HUDFPS>();
}
