#pragma once

/// Registers the match scene "GameScene" (tables, rack markers, cue ball, cue, power bar,
/// aiming lines, potted-ball tube and hide zone) and the script order it relies on: the
/// match controller's set-up steps run before the rack builder's.
void registerGameScene();
