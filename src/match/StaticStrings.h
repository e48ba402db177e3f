/*
 * Text constants shared across the game, such as the fault message set when the cue ball is
 * potted; being inline, they can be defined in this header and included from several sources.
 */
#pragma once

#include <string>

/// Fixed rule messages and the names of the two sides.
struct StaticStrings {
    static inline const std::string faultCueBallDidntStrike = "Cue ball didn't strike another ball";
    static inline const std::string potedCueBall = "You poted cue ball";
    static inline const std::string invalidStrike = "Invalid Strike";
    static inline const std::string invalidShotNoBandContact =
        "No balls hit the ray after first contact";
    static inline const std::string youAreBreaking = "You are breaking, good luck";
    static inline const std::string offlineModePlayer1Name = "Player 1";
    static inline const std::string offlineModePlayer2Name = "Player 2";
};
