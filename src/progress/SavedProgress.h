#pragma once

#include <string>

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
inline constexpr const char* kSelectedCue = "selectedcue";
inline constexpr const char* kLeftHanded = "lefthanded";
inline constexpr const char* kColourBlind = "colourblind";
inline constexpr const char* kPlayer2Computer = "player2computer";
inline constexpr const char* kComputerPreset = "computerpreset";
/// The cue every player has from the start; it is never bought.
inline constexpr int kFreeCue = 0;

int levels();
int coins();
bool firstTime();  ///< true while "firsttime" reads 0 (the first-run game is still ahead)
/// The free cue always; any other once its "opencue" key reads 1.
bool cueOwned(int cueIndex);
/// The cue last chosen in the shop ("selectedcue"); the free cue when none was.
int selectedCue();
void selectCue(int cueIndex);
/// The left-handed layout of the shot controls ("lefthanded" not 0), read when a match loads.
bool leftHanded();
void setLeftHanded(bool left);
/// The colour-blind-safe ball set ("colourblind" not 0), read when a match loads.
bool colourBlind();
void setColourBlind(bool on);
/// Player 2's turns are the computer's ("player2computer" not 0); a person's by default.
bool player2Computer();
void setPlayer2Computer(bool on);
/// The autoplayer preset the computer plays at ("computerpreset"); "casual" when none was
/// chosen or the saved name is no preset (with a log line).
std::string computerPreset();
void setComputerPreset(const std::string& preset);
/// Takes `amount` coins: false (nothing written) when the balance is short.
bool spendCoins(int amount);

/// Level completion: nothing while "firsttime" is 0; otherwise "victory" with 6 or more
/// lives left, and for the newest open level "Levels" + 1 and 100 more coins.
void completeLevel(int levelNumber, int livesLeft);
/// Buys cue `cueIndex` at `price`: false (nothing written) when the balance is short.
bool buyCue(int cueIndex, int price);
/// Adds coins; a balance that would pass the largest 32-bit value stays at it.
void addCoins(int amount);
/// The end of the first judged shot of the first-run game.
void finishFirstRun();

/// Puts every saved value the game knows back in its range, with one log line for each value
/// mended, and saves the mended values as one write. A store edited by hand or damaged must
/// not show a negative balance or level count. Run once when the game starts.
void mendOutOfRangeValues();

}  // namespace SavedProgress
