#include "progress/SavedProgress.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/prefs/PrefsStore.h"

using engine::PlayerPrefs;

namespace SavedProgress {

namespace {

constexpr int kLevelReward = 100;
constexpr int kVictoryLives = 6;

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
bool cueOwned(int cueIndex) { return PlayerPrefs::GetInt(cueKey(cueIndex)) == 1; }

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

}  // namespace SavedProgress
