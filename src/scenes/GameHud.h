#pragma once

class GameControllerScript;

/// Builds the match screen's interface (message bubble, turn clocks, lives, pause button,
/// accuracy and potted-ball widgets, the pause, level-complete and level-failed panels)
/// and wires it into the controller.
void buildGameHud(GameControllerScript& controller);
