#pragma once

class GameControllerScript;

/// Builds the match screen's interface (message bubble, turn clocks, lives, pause button,
/// accuracy and potted-ball widgets, the pause, level-complete and level-failed panels)
/// and wires it into the controller. Call it once the controller's scene-set world fields
/// (`cueController`, `tutorialtable`, ...) are wired: the HUD gives the cue controller its
/// prize label and puts the first-run hints on the tutorial table. `leftHanded`: the power
/// bar stands at the right, and the power hint beside it on its left.
void buildGameHud(GameControllerScript& controller, bool leftHanded);
