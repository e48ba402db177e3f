#pragma once

/// Registers the scene "Menu": the main panel, the level map, the cue shop, the coin panels,
/// the settings and the loading panel that fades into the game scene.
void registerMenuScene();
