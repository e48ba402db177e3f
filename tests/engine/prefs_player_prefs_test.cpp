/*
 * Checks that the static PlayerPrefs calls reach the store of the Runtime that is alive, and that
 * values pass from one Runtime to the next only through a configured path.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/app/Runtime.h"
#include "engine/prefs/PrefsStore.h"

using engine::PlayerPrefs;
using engine::Runtime;

namespace {

TEST(PrefsPlayerPrefs, ReachTheRunningStoreWhichIsInMemoryWithoutAPath) {
    {
        Runtime runtime(Runtime::Config{});
        EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
        PlayerPrefs::Batch([] {
            PlayerPrefs::SetInt("Levels", 2);
            PlayerPrefs::SetInt("Coins", 100);
        });
        PlayerPrefs::SetString("LoggedType", "guest");
        // Read through the runtime's own store, which shows that PlayerPrefs keeps no separate
        // values.
        EXPECT_EQ(runtime.prefs().getInt("Coins"), 100);
        EXPECT_EQ(PlayerPrefs::GetString("LoggedType"), "guest");
        EXPECT_TRUE(PlayerPrefs::HasKey("Levels"));

        PlayerPrefs::DeleteAll();
        EXPECT_FALSE(PlayerPrefs::HasKey("Levels"));
        PlayerPrefs::SetInt("firsttime", 1);
    }
    Runtime next(Runtime::Config{});
    EXPECT_FALSE(PlayerPrefs::HasKey("firsttime")) << "nothing outlives a run without a path";
}

TEST(PrefsPlayerPrefs, ValuesOutliveTheRunWithAPath) {
    std::string dirTemplate = testing::TempDir() + "prefs-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    Runtime::Config config;
    config.prefsPath = dirTemplate + "/progress.prefs";
    {
        Runtime runtime(config);
        PlayerPrefs::SetInt("Levels", 3);
    }
    {
        // The first runtime ended with its block, so 3 can only come from the file at the shared
        // path.
        Runtime runtime(config);
        EXPECT_EQ(PlayerPrefs::GetInt("Levels"), 3);
    }
    std::filesystem::remove_all(dirTemplate);
}

}  // namespace
