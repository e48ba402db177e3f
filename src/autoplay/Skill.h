#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How well the autoplayer plays, in a player's terms. The chooser finds the shot a good
/// player would pick; the skill then spoils its execution the way a hand does.
struct Skill {
    std::string name;
    float aimErrorDegrees = 0;    ///< standard deviation of the cue's angle from the chosen aim
    float powerErrorPercent = 0;  ///< standard deviation of the strength, % of the chosen one
    bool usesSpin = false;        ///< sets follow or draw on the spin selector when it helps
    /// Weighs every pot it plays out, the position left included; otherwise it plays the
    /// first that drops a ball.
    bool looksAhead = false;
    int shotsWeighed = 0;  ///< easiest pots it plays out in its head (roll-outs) first

    /// "beginner", "casual" or "expert"; nothing for any other name.
    static std::optional<Skill> preset(std::string_view name);
    /// The preset names, easiest first.
    static std::vector<std::string> presetNames();
};
