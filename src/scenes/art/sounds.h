#pragma once

#include <memory>

#include "engine/audio/Audio.h"

namespace art {

/// The game's sound effects, synthesized: mono, 44100 Hz, peak-normalized below full scale
/// (nothing clips), the same samples on every run. Each function makes a new clip; callers
/// make each once and share it.

inline constexpr int kSoundRate = 44100;

std::shared_ptr<engine::AudioClip> ballClick();     ///< ball on ball, a sharp click (40 ms)
std::shared_ptr<engine::AudioClip> cushionThump();  ///< ball on cushion, a low thump (120 ms)
std::shared_ptr<engine::AudioClip> pocketDrop();    ///< a hollow drop and a rattle (300 ms)
/// Balls rolling down the return tube: rumble with regular ticks (1.2 s). Its end joins its
/// start seamlessly, so it can loop.
std::shared_ptr<engine::AudioClip> tubeRoll();
std::shared_ptr<engine::AudioClip> cueStrike();  ///< the tip meeting the cue ball (60 ms)
std::shared_ptr<engine::AudioClip> turnChime();  ///< two rising bell notes (400 ms)
std::shared_ptr<engine::AudioClip> clockTick();  ///< a soft tick of the turn clock (30 ms)
std::shared_ptr<engine::AudioClip> uiClick();    ///< a button press (25 ms)

}  // namespace art
