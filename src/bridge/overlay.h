#pragma once

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

/// Building blocks of the simulated ads, in real screen pixels.
namespace overlay {

/// A UI element under `parent`, its bottom-left corner (x, y) pixels from the parent's.
engine::RectTransform& element(const char* name, engine::GameObject& parent, float x, float y,
                               float w, float h);
/// A centred label on `g`.
engine::Text& label(engine::GameObject& g, const char* text, int fontSize,
                    engine::Color color = engine::Color::white());

}  // namespace overlay
