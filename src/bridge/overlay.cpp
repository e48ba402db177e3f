/*
 * Creates the objects and components that the ads are put together from, and returns each
 * component by reference for further changes.
 */
#include "bridge/overlay.h"

namespace overlay {

using namespace engine;

RectTransform& element(const char* name, GameObject& parent, float x, float y, float w, float h) {
    GameObject& g = GameObject::Create(name, &parent);
    auto& rect = g.AddComponent<RectTransform>();
    // With equal anchors the size does not stretch with the parent, so sizeDelta is the element's
    // plain size.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {x, y};
    rect.sizeDelta = {w, h};
    return rect;
}

Text& label(GameObject& g, const char* text, int fontSize, Color color) {
    auto& t = g.AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = Text::Align::Center;
    t.color = color;
    return t;
}

}  // namespace overlay
