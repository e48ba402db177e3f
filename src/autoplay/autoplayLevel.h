#pragma once

#include "autoplay/Skill.h"
#include "engine/app/LaunchOptions.h"
#include "engine/app/Runtime.h"

/// Plays one game of the level the options chose, both sides by the autoplayer at `skill`,
/// headless and as fast as the machine allows, then prints the one line
/// "autoplay level L PRESET cleared|failed shots S lives-left N" on standard output.
/// The runtime's prefs store must be in memory (see `Rollout`). Returns the process exit code: 0
/// when the level was cleared or failed, 3 (with a line on standard error) when it did not end.
int autoplayLevel(engine::Runtime& rt, const engine::LaunchOptions& options, const Skill& skill);
