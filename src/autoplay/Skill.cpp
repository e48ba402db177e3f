#include "autoplay/Skill.h"

namespace {

// Figures of a player who plays the level map on a phone: a beginner misses a cut by a few
// degrees and rarely judges the pace, an expert aims within a fraction of a degree.
const Skill kPresets[] = {
    {.name = "beginner",
     .aimErrorDegrees = 1.6f,
     .powerErrorPercent = 25,
     .usesSpin = false,
     .looksAhead = false,
     .shotsWeighed = 0},
    {.name = "casual",
     .aimErrorDegrees = 0.8f,
     .powerErrorPercent = 12,
     .usesSpin = false,
     .looksAhead = false,
     .shotsWeighed = 3},
    {.name = "expert",
     .aimErrorDegrees = 0.25f,
     .powerErrorPercent = 5,
     .usesSpin = true,
     .looksAhead = true,
     .shotsWeighed = 3},
};

}  // namespace

std::optional<Skill> Skill::preset(std::string_view name) {
    for (const Skill& s : kPresets)
        if (s.name == name) return s;
    return std::nullopt;
}

std::vector<std::string> Skill::presetNames() {
    std::vector<std::string> names;
    for (const Skill& s : kPresets) names.push_back(s.name);
    return names;
}
