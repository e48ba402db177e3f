/*
 * Checks the rules of saved progress: what a level, a cue purchase or a reward does to the stored
 * keys, and how clearing removes them. Most tests write the starting values straight into
 * PlayerPrefs, call SavedProgress, then read the result through it or from the raw keys. The edge
 * cases centre on the int limits, where balances must stop instead of wrapping, and on the
 * difference between an absent key and a stored 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "frontend/ClearDorrin.h"
#include "helpers/Harness.h"
#include "progress/SavedProgress.h"

using engine::PlayerPrefs;
using testing_support::Harness;

namespace {

/// A saved key, or nothing when it is absent.
std::optional<int> saved(const std::string& key) {
    // Asking for the key first keeps an absent one apart from a stored 0, which GetInt alone would
    // not show.
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    return PlayerPrefs::GetInt(key);
}

TEST(ProgressSaved, AFreshStoreReadsAsAFreshInstall) {
    Harness h;
    EXPECT_EQ(SavedProgress::levels(), 0);
    EXPECT_EQ(SavedProgress::coins(), 0);
    EXPECT_TRUE(SavedProgress::firstTime());
    EXPECT_TRUE(SavedProgress::cueOwned(0)) << "the free cue is owned from the start";
    EXPECT_FALSE(SavedProgress::cueOwned(1));
    EXPECT_EQ(SavedProgress::selectedCue(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("LoggedType"));
}

TEST(ProgressSaved, LevelCompletionOpensTheNextLevelOnlyForTheNewestOne) {
    // A level at or above Levels counts as new: it sets Levels to the level plus one and earns
    // 100, so level 4 at Levels 4 with 250 coins gives 5 and 350. A lower level earns nothing.
    // Victory needs more than five lives, on old levels too, and while firsttime is 0 nothing
    // changes.
    const struct {
        const char* name;
        int firstTime, levels, coins;
        int level, lives;
        std::optional<int> wantLevels, wantCoins, wantVictory;
    } cases[] = {
        {"newest level", 1, 4, 250, 4, 3, 5, 350, std::nullopt},
        {"beyond the newest", 1, 4, 250, 9, 3, 10, 350, std::nullopt},
        {"fresh progress", 1, 0, 0, 0, 1, 1, 100, std::nullopt},
        {"old level", 1, 5, 250, 4, 3, 5, 250, std::nullopt},
        {"old level, many lives", 1, 5, 250, 4, 6, 5, 250, 1},
        {"newest level, many lives", 1, 2, 0, 2, 9, 3, 100, 1},
        {"five lives are not enough", 1, 2, 0, 2, 5, 3, 100, std::nullopt},
        {"first-run game", 0, 4, 250, 4, 9, 4, 250, std::nullopt},
        {"balance near the top", 1, 1, INT_MAX - 40, 1, 1, 2, INT_MAX, std::nullopt},
        {"balance at the top", 1, 1, INT_MAX, 1, 1, 2, INT_MAX, std::nullopt},
        {"largest level number", 1, 1, 0, INT_MAX, 1, INT_MAX, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps a victory key saved by one from showing up in the
        // next.
        Harness h;
        PlayerPrefs::SetInt("firsttime", c.firstTime);
        PlayerPrefs::SetInt("Levels", c.levels);
        PlayerPrefs::SetInt("Coins", c.coins);
        SavedProgress::completeLevel(c.level, c.lives);
        EXPECT_EQ(saved("Levels"), c.wantLevels);
        EXPECT_EQ(saved("Coins"), c.wantCoins);
        EXPECT_EQ(saved("victory"), c.wantVictory);
    }
}

TEST(ProgressSaved, CompletingALevelTwiceEarnsOnce) {
    Harness h;
    // Without this the completions below would count as first-run games and earn nothing.
    SavedProgress::finishFirstRun();
    EXPECT_FALSE(SavedProgress::firstTime());
    SavedProgress::completeLevel(0, 3);
    // Levels is already 1 here, so level 0 is an old level and pays nothing.
    SavedProgress::completeLevel(0, 3);
    EXPECT_EQ(SavedProgress::levels(), 1);
    EXPECT_EQ(SavedProgress::coins(), 100);
}

TEST(ProgressSaved, ACuePurchaseNeedsTheWholePrice) {
    // The balance must reach the price, so 299 for 300 is refused, and so is -50 for 0. A price of
    // INT_MIN would take 5 past the int range, so the balance ends at INT_MAX.
    const struct {
        int balance, price;
        bool bought;
        int wantCoins;
    } cases[] = {
        {300, 300, true, 0},           {299, 300, false, 299},
        {1000, 250, true, 750},        {0, 0, true, 0},
        {-50, 0, false, -50},          {INT_MIN, 1, false, INT_MIN},
        {INT_MAX, -10, true, INT_MAX},  // a negative price (broken shop data) cannot wrap
        {5, INT_MIN, true, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " for " + std::to_string(c.price));
        Harness h;
        PlayerPrefs::SetInt("Coins", c.balance);
        EXPECT_EQ(SavedProgress::buyCue(3, c.price), c.bought);
        // A refused purchase must leave the key absent, not write a 0.
        EXPECT_EQ(saved("opencue3"), c.bought ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(SavedProgress::cueOwned(3), c.bought);
        EXPECT_EQ(SavedProgress::coins(), c.wantCoins);
    }
}

TEST(ProgressSaved, OnlyAOneMarksACueOwned) {
    Harness h;
    const struct {
        int value;
        bool owned;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        PlayerPrefs::SetInt("opencue10", c.value);
        EXPECT_EQ(SavedProgress::cueOwned(10), c.owned) << c.value;
        EXPECT_FALSE(SavedProgress::cueOwned(1)) << "opencue1 is its own key";
    }
    PlayerPrefs::SetString("opencue4", "1");
    EXPECT_FALSE(SavedProgress::cueOwned(4)) << "a text is no ownership mark";
}

TEST(ProgressSaved, VideoRewardsAddUpAndStopAtTheTop) {
    Harness h;
    SavedProgress::addCoins(50);
    SavedProgress::addCoins(50);
    EXPECT_EQ(SavedProgress::coins(), 100);
    // One below the limit, so adding 50 would overflow a plain int sum.
    PlayerPrefs::SetInt("Coins", INT_MAX - 1);
    SavedProgress::addCoins(50);
    EXPECT_EQ(SavedProgress::coins(), INT_MAX);
    SavedProgress::addCoins(INT_MAX);
    EXPECT_EQ(SavedProgress::coins(), INT_MAX);
}

TEST(ProgressSaved, ClearReturnsTheStoreToAFreshInstall) {
    Harness h;
    PlayerPrefs::SetInt("firsttime", 1);
    // Nine lives on a new level save Levels, Coins and victory in one call. The purchase after it
    // adds opencue2, so every key checked at the end exists before the clear.
    SavedProgress::completeLevel(0, 9);
    SavedProgress::buyCue(2, 50);
    PlayerPrefs::SetString("LoggedType", "account");
    ASSERT_EQ(SavedProgress::levels(), 1);

    auto& clearer = engine::GameObject::Create("Reset").AddComponent<ClearDorrin>();
    h.step();
    EXPECT_EQ(SavedProgress::levels(), 1) << "nothing happens until a control asks";
    ASSERT_TRUE(clearer.callMethod("clear"));
    // Checks for the keys themselves, since a leftover 0 in Levels or Coins would read the same as
    // a fresh install.
    for (const char* key : {"Levels", "Coins", "opencue2", "firsttime", "victory", "LoggedType"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_TRUE(SavedProgress::firstTime());
}

}  // namespace
