#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  ///< screen pixels, origin bottom-left
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

/// Root of a user-interface tree, drawn over the scene in screen space. Canvases draw by
/// `sortingOrder`; inside one, children draw after their parent, later siblings on top.
/// With `scaleWithScreen` its rectangles are in reference pixels: the reference screen
/// (`referenceWidth` x `referenceHeight`) is scaled to fit inside the canvas' area, so a
/// layout made for it is never cut on a screen of another shape, only given more room along
/// one side; elements anchored to an edge keep to that edge. Such a canvas lies in
/// `landscapeArea()`; one in raw screen pixels covers the whole screen.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    bool scaleWithScreen = true;
    float referenceWidth = 1280.f;
    float referenceHeight = 720.f;
    /// The narrowest shape the game is laid out for (4:3); a narrower screen (a portrait
    /// window) shows the landscape game in a band of this shape with bars above and below.
    static constexpr float kNarrowestAspect = 4.f / 3.f;
    float scaleFactor() const;  ///< screen pixels per canvas pixel
    Rect area() const;          ///< where its tree lies on screen
    /// The whole screen, or its centred band of `kNarrowestAspect` when it is narrower.
    static Rect landscapeArea();
};

/// Placement of a UI element inside its parent's rectangle (the screen for a canvas),
/// anchored as in the usual game-engine layout: anchors are fractions of the parent,
/// `anchoredPosition` moves the pivot from the anchors' reference point, and `sizeDelta`
/// adds to the anchored size, both in canvas pixels.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    /// Stretches over the whole parent rectangle with pixel insets.
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    Rect screenRect() const;  ///< where it lies on screen now
    Canvas* canvas() const;
};

/// A UI element that can take the pointer.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
};

class Image : public Graphic {
public:
    std::shared_ptr<Texture> sprite;
    enum class Type { Simple, Filled } type = Type::Simple;
    float fillAmount = 1.f;  ///< Filled: the fraction of a clockwise sweep from the top
    float cornerRadius = 0;  ///< rounded corners in canvas pixels (no sprite)
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 28;
    enum class Align { Left, Center, Right } alignment = Align::Center;
    bool bold = false;
};

/// Calls its handlers when a press that began on it is released over it.
class Button : public Component {
public:
    bool interactable = true;
    std::vector<std::function<void()>> onClick;
    void addListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    void removeAllListeners() { onClick.clear(); }
    bool pressed() const { return pressed_; }  ///< held down now (drawn darker)
    void click();

private:
    friend class UiInput;
    bool pressed_ = false;
};

}  // namespace engine
