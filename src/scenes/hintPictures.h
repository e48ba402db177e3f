#pragma once

#include <memory>

#include "engine/render/Texture.h"

/// The two first-run hint pictures (256 x 256, transparent around the drawing).

/// A cue ball with a curved double arrow round it and a dashed aim line: drag to aim.
std::shared_ptr<engine::Texture> aimHintPicture();
/// A power bar with its knob pulled down and a bold arrow pointing down: pull and let go.
std::shared_ptr<engine::Texture> shootHintPicture();
