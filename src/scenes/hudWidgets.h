#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

/// Small builders for the match screen's interface: every element is a scene object with a
/// RectTransform placed by one anchor, an offset and a size in canvas pixels (a 720-pixel-
/// high reference screen). Decorations never take the pointer; buttons and modal backdrops
/// do.
namespace hud {

/// The match screen's colours, shared by its bar, its cards and the online players' panels.
inline const engine::Color kCard = engine::Color::rgb255(18, 28, 38, 235);
inline const engine::Color kBubble = engine::Color::rgb255(250, 248, 240, 240);
inline const engine::Color kGreen = engine::Color::rgb255(46, 170, 92);
inline const engine::Color kBlue = engine::Color::rgb255(56, 112, 200);
inline const engine::Color kGrey = engine::Color::rgb255(84, 94, 106);

engine::RectTransform& element(engine::GameObject& parent, const std::string& name,
                               engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);

/// A picture at its place; `tint` multiplies it.
engine::Image& picture(engine::GameObject& parent, const std::string& name,
                       std::shared_ptr<engine::Texture> sprite, engine::Vec2 anchor,
                       engine::Vec2 offset, engine::Vec2 size,
                       engine::Color tint = engine::Color::white());

/// A rounded translucent panel of `color`, drawn at twice the reference size so it stays
/// crisp on large screens. Panels of one size and colour share their picture.
engine::Image& panel(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor,
                     engine::Vec2 offset, engine::Vec2 size, engine::Color color, float radius);

/// A text label; with a non-empty `key` its text comes from the localized table.
engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, int fontSize,
                    engine::Color color, bool bold = false, const std::string& key = "");

/// A pill button with a localized caption.
engine::GameObject& button(engine::GameObject& parent, const std::string& name,
                           const std::string& captionKey, engine::Vec2 offset, engine::Vec2 size,
                           engine::Color color, std::function<void()> onClick);

/// Alpha tracks from `from` to `to` over `length` seconds for the graphics at `paths`
/// (relative to the animator's object, "" for itself).
engine::AnimationClip fade(const std::vector<std::string>& paths, float from, float to,
                           float length);

}  // namespace hud
