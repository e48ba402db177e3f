#include "progress/SavedProgress.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "autoplay/Skill.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

using engine::PlayerPrefs;

namespace SavedProgress {

namespace {

constexpr int kLevelReward = 100;
constexpr int kVictoryLives = 6;
constexpr const char* kDefaultPreset = "casual";

/// a + b held to the 32-bit range: a balance edited to the top (or bottom) stays there
/// instead of wrapping round to the other end.
int clampedSum(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(a + b, lo, hi));
}

std::string cueKey(int cueIndex) { return kOpenCuePrefix + std::to_string(cueIndex); }

}  // namespace

int levels() { return PlayerPrefs::GetInt(kLevels); }
int coins() { return PlayerPrefs::GetInt(kCoins); }
bool firstTime() { return PlayerPrefs::GetInt(kFirstTime) == 0; }
bool cueOwned(int cueIndex) {
    return cueIndex == kFreeCue || PlayerPrefs::GetInt(cueKey(cueIndex)) == 1;
}
int selectedCue() { return PlayerPrefs::GetInt(kSelectedCue, kFreeCue); }
void selectCue(int cueIndex) { PlayerPrefs::SetInt(kSelectedCue, cueIndex); }
bool leftHanded() { return PlayerPrefs::GetInt(kLeftHanded) != 0; }
void setLeftHanded(bool left) { PlayerPrefs::SetInt(kLeftHanded, left ? 1 : 0); }
bool colourBlind() { return PlayerPrefs::GetInt(kColourBlind) != 0; }
void setColourBlind(bool on) { PlayerPrefs::SetInt(kColourBlind, on ? 1 : 0); }

bool player2Computer() { return PlayerPrefs::GetInt(kPlayer2Computer) != 0; }
void setPlayer2Computer(bool on) { PlayerPrefs::SetInt(kPlayer2Computer, on ? 1 : 0); }

std::string computerPreset() {
    const std::string saved = PlayerPrefs::GetString(kComputerPreset, kDefaultPreset);
    if (Skill::preset(saved)) return saved;
    engine::Log::print("prefs: \"", kComputerPreset, "\" names no preset (\"", saved,
                       "\"); the computer plays at ", kDefaultPreset);
    return kDefaultPreset;
}
void setComputerPreset(const std::string& preset) {
    PlayerPrefs::SetString(kComputerPreset, preset);
}

bool spendCoins(int amount) {
    if (coins() < amount) return false;
    PlayerPrefs::SetInt(kCoins, clampedSum(coins(), -std::int64_t{amount}));
    return true;
}

void completeLevel(int levelNumber, int livesLeft) {
    if (firstTime()) return;
    // One durable write for the whole update: a crash leaves the old or the new
    // "Levels"/"Coins" pair, never a new level count with the old balance.
    PlayerPrefs::Batch([&] {
        if (livesLeft >= kVictoryLives) PlayerPrefs::SetInt(kVictory, 1);
        if (levels() <= levelNumber) {
            PlayerPrefs::SetInt(kLevels, clampedSum(levelNumber, 1));
            PlayerPrefs::SetInt(kCoins, clampedSum(coins(), kLevelReward));
        }
    });
}

bool buyCue(int cueIndex, int price) {
    if (coins() < price) return false;
    PlayerPrefs::Batch([&] {
        PlayerPrefs::SetInt(cueKey(cueIndex), 1);
        PlayerPrefs::SetInt(kCoins, clampedSum(coins(), -std::int64_t{price}));
    });
    return true;
}

void addCoins(int amount) { PlayerPrefs::SetInt(kCoins, clampedSum(coins(), amount)); }

void finishFirstRun() { PlayerPrefs::SetInt(kFirstTime, 1); }

namespace {

/// A saved value the game knows: its range, and what a value outside it becomes. That is the
/// value the game already reads it as, so mending changes nothing the player sees.
struct Rule {
    const char* range;
    bool (*holds)(int);
    int (*mended)(int);
};

constexpr Rule kCount{"0 or more", [](int v) { return v >= 0; }, [](int) { return 0; }};
// The first-run, win, left-hand and colour-blind flags read anything but 0 as set...
constexpr Rule kSetFlag{"0 or 1", [](int v) { return v == 0 || v == 1; }, [](int) { return 1; }};
// ...while a cue is owned only at 1.
constexpr Rule kOwnedFlag{"0 or 1", [](int v) { return v == 0 || v == 1; }, [](int) { return 0; }};

const Rule* ruleFor(const std::string& key) {
    if (key == kLevels || key == kCoins) return &kCount;
    if (key == kFirstTime || key == kVictory || key == kLeftHanded || key == kColourBlind ||
        key == kPlayer2Computer)
        return &kSetFlag;
    const std::string_view prefix = kOpenCuePrefix;
    const std::string_view index =
        std::string_view(key).substr(std::min(key.size(), prefix.size()));
    const bool isCueKey =
        key.starts_with(prefix) && !index.empty() &&
        std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; });
    return isCueKey ? &kOwnedFlag : nullptr;
}

}  // namespace

void mendOutOfRangeValues() {
    std::vector<std::pair<std::string, int>> mended;
    for (const auto& [key, value] : PlayerPrefs::store().values()) {
        const Rule* rule = ruleFor(key);
        if (!rule) continue;
        const int* number = std::get_if<int>(&value);
        if (number && rule->holds(*number)) continue;
        // A text reads as 0 wherever the game expects a number.
        const int to = number ? rule->mended(*number) : 0;
        engine::Log::print("prefs: \"", key, "\" held ",
                           number ? std::to_string(*number) : std::string("a text"), ", not ",
                           rule->range, "; mended to ", to);
        mended.emplace_back(key, to);
    }
    if (mended.empty()) return;
    PlayerPrefs::Batch([&] {
        for (const auto& [key, value] : mended) PlayerPrefs::SetInt(key, value);
    });
}

}  // namespace SavedProgress
