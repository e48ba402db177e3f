#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "scenes/hudWidgets.h"

/// Building blocks of the loading screen and the menu. Sizes and offsets are canvas pixels
/// (a 720-pixel-high screen); anchors are fractions of the parent. Captions given as keys
/// are filled from the text tables when their objects are created.
namespace menuWidgets {

namespace colors {
inline const engine::Color text = engine::Color::rgb255(248, 246, 238);
inline const engine::Color dim = engine::Color::rgb255(196, 204, 200);
inline const engine::Color gold = engine::Color::rgb255(255, 204, 72);
inline const engine::Color card = engine::Color::rgb255(14, 26, 24, 232);
inline const engine::Color window = engine::Color::rgb255(18, 32, 30);
inline const engine::Color cardEdge = engine::Color::rgb255(255, 214, 120, 90);
inline const engine::Color play = engine::Color::rgb255(64, 190, 84);
inline const engine::Color blue = engine::Color::rgb255(52, 128, 220);
inline const engine::Color orange = engine::Color::rgb255(236, 140, 40);
inline const engine::Color purple = engine::Color::rgb255(140, 86, 206);
inline const engine::Color red = engine::Color::rgb255(206, 64, 60);
inline const engine::Color grey = engine::Color::rgb255(92, 100, 104);
}  // namespace colors

/// A canvas of its own, drawn by `sortingOrder`.
engine::GameObject& canvas(const std::string& name, int sortingOrder);
/// An empty layout element (a group to show and hide together), as the match screen builds it.
using hud::element;
/// A group that covers its whole parent.
engine::GameObject& fullScreen(engine::GameObject& parent, const std::string& name);
/// A flat or rounded box of colour; it does not take the pointer.
engine::Image& box(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor,
                   engine::Vec2 offset, engine::Vec2 size, engine::Color color, float radius = 0.f);
/// A picture, tinted by `color`; it does not take the pointer.
engine::Image& picture(engine::GameObject& parent, const std::string& name,
                       std::shared_ptr<engine::Texture> sprite, engine::Vec2 anchor,
                       engine::Vec2 offset, engine::Vec2 size,
                       engine::Color color = engine::Color::white());
/// A centred background picture made for a `shape` canvas pixels: it keeps its proportions
/// and grows to cover its whole parent on a screen of any shape.
engine::Image& backdrop(engine::GameObject& parent, const std::string& name,
                        std::shared_ptr<engine::Texture> sprite, engine::Vec2 shape);
/// A text label showing `text` as given.
engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, int fontSize,
                    engine::Color color = colors::text, bool bold = false);
/// A text label showing the table entry for `key`.
engine::Text& localized(engine::GameObject& parent, const std::string& name, const std::string& key,
                        engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, int fontSize,
                        engine::Color color = colors::text, bool bold = false);
/// A label with a soft dark copy behind it, for titles over pictures.
engine::Text& shadowed(engine::GameObject& parent, const std::string& name, const std::string& key,
                       engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, int fontSize,
                       engine::Color color);

/// A pool ball seen from above: its colour, the white number disc, the number and a shine.
engine::GameObject& ball(engine::GameObject& parent, const std::string& name, int number,
                         engine::Vec2 anchor, engine::Vec2 offset, float diameter);
/// The segmented bar of a loading screen, filling from left to right over `seconds` (and
/// again and again with `loop`).
engine::GameObject& loadingBar(engine::GameObject& parent, engine::Vec2 offset, float seconds,
                               bool loop = false);

/// A glossy rounded button of `color` whose caption is the table entry for `captionKey`
/// (none when empty); `onClick` runs when it is clicked. Returns the whole control.
engine::GameObject& button(engine::GameObject& parent, const std::string& name,
                           const std::string& captionKey, engine::Vec2 anchor, engine::Vec2 offset,
                           engine::Vec2 size, engine::Color color, std::function<void()> onClick,
                           int fontSize = 26);
/// The button of a control made by `button`.
engine::Button* clickable(engine::GameObject& control);
/// The caption label of a control made by `button`, if it has one.
engine::Text* caption(engine::GameObject& control);
/// Tints a control made by `button`: its lip darker, its face as given.
void tint(engine::GameObject& control, engine::Color color);

/// A modal window: a dim backdrop that swallows the pointer, a card with a title. Returns
/// the card; the window (backdrop and card) is the card's parent. It starts hidden.
engine::GameObject& modal(engine::GameObject& canvas, const std::string& name,
                          const std::string& titleKey, engine::Vec2 size);

}  // namespace menuWidgets
