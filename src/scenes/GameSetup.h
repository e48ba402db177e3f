#pragma once

#include <string>

#include "engine/app/LaunchOptions.h"

/// Registers the game's scenes, pictures, sounds and script order with the running host.
void registerGame(const engine::LaunchOptions& options);

/// The scene the game starts in for these options.
std::string startScene(const engine::LaunchOptions& options);

/// Plays a level the level map could open: sets the level flags as choosing it there does.
void chooseLevel(int level);

/// The highest level the level map has open (the first on a fresh installation): the one an
/// online match asked for from the menu is played on.
int highestOpenLevel();
