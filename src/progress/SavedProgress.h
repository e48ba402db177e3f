#pragma once

/// The saved progress: the fixed keys of the prefs store and the read-then-write updates
/// that change them. Each update reaches the disk as one write, so a crash never leaves
/// "Levels" and "Coins" out of step.
namespace SavedProgress {

inline constexpr const char* kLevels = "Levels";
inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kOpenCuePrefix = "opencue";
inline constexpr const char* kFirstTime = "firsttime";
inline constexpr const char* kVictory = "victory";
inline constexpr const char* kLoggedType = "LoggedType";

int levels();
int coins();
bool firstTime();  ///< true while "firsttime" reads 0 (the first-run game is still ahead)
bool cueOwned(int cueIndex);

/// Level completion: nothing while "firsttime" is 0; otherwise "victory" with 6 or more
/// lives left, and for the newest open level "Levels" + 1 and 100 more coins.
void completeLevel(int levelNumber, int livesLeft);
/// Buys cue `cueIndex` at `price`: false (nothing written) when the balance is short.
bool buyCue(int cueIndex, int price);
/// Adds coins; a balance that would pass the largest 32-bit value stays at it.
void addCoins(int amount);
/// The end of the first judged shot of the first-run game.
void finishFirstRun();

}  // namespace SavedProgress
