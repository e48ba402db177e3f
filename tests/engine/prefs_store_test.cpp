/*
 * Checks PrefsStore on an in-memory disk, a step-counting fake and a real temporary folder. Most
 * cases write through one store and then build a second on the same disk object, because only a
 * fresh store shows what was persisted rather than what the first still holds in memory. A
 * LogCapture, where present, proves that normal use stays silent. The last case looks at the files
 * themselves, by name and byte for byte.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "helpers/FaultyFileSystem.h"

using engine::FileSystem;
using engine::LogCapture;
using engine::PrefsStore;

namespace {

const std::filesystem::path kStore = "/saves/progress.prefs";

TEST(PrefsStore, AbsentKeysReadTheirFallbackAndTypesDoNotMix) {
    LogCapture log;
    PrefsStore store(kStore, FileSystem::memory());
    EXPECT_EQ(store.getInt("Levels"), 0);
    EXPECT_EQ(store.getInt("Levels", 7), 7);
    EXPECT_FALSE(store.hasKey("LoggedType"));

    store.setString("LoggedType", "guest");
    store.setInt("Coins", 100);
    EXPECT_TRUE(store.hasKey("LoggedType"));
    // Reading a key as the other type acts as if the key were absent: the caller gets the default
    // 0 or its own fallback, never a conversion.
    EXPECT_EQ(store.getInt("LoggedType"), 0);
    EXPECT_EQ(store.getInt("LoggedType", 5), 5);
    EXPECT_EQ(store.getString("Coins", "none"), "none");
    EXPECT_TRUE(log.lines().empty()) << "a fresh install logs nothing";
}

TEST(PrefsStore, ValuesSurviveReopening) {
    // The list covers the ends of the int range, zero and an empty string, which a store could
    // confuse with "absent", and characters that need escaping or several bytes in the file.
    const std::vector<std::pair<std::string, PrefsStore::Value>> values = {
        {"Levels", 12},
        {"Coins", -1},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"zero", 0},
        {"LoggedType", std::string("玩家 Ünïcødé 🎱")},
        {"empty", std::string()},
        {"quoted", std::string("a \"b\"\n\\c\td")},
        {"键 with space", std::string("value")},
    };
    // Declared outside the block so that the contents outlive the first store, which is destroyed
    // before the second one opens.
    const auto disk = FileSystem::memory();
    {
        PrefsStore store(kStore, disk);
        for (const auto& [key, value] : values) {
            if (const int* i = std::get_if<int>(&value))
                store.setInt(key, *i);
            else
                store.setString(key, std::get<std::string>(value));
            EXPECT_TRUE(store.lastWriteOk());
        }
    }
    LogCapture log;
    PrefsStore reopened(kStore, disk);
    // Neither 99 nor "absent" occurs in the list, so a lost key cannot pass by returning its
    // fallback.
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value))
            EXPECT_EQ(reopened.getInt(key, 99), *i) << key;
        else
            EXPECT_EQ(reopened.getString(key, "absent"), std::get<std::string>(value)) << key;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(PrefsStore, TextThatIsNotUtf8IsStoredWithReplacementCharacters) {
    const auto disk = FileSystem::memory();
    PrefsStore store(kStore, disk);
    // The byte 0xFF cannot occur in UTF-8. The live store returns it untouched, while a reopened
    // one yields EF BF BD, the encoding of U+FFFD.
    store.setString("LoggedType", "a\xff");
    EXPECT_TRUE(store.lastWriteOk());
    EXPECT_EQ(store.getString("LoggedType"), "a\xff") << "the run keeps what it was given";
    EXPECT_EQ(PrefsStore(kStore, disk).getString("LoggedType"), "a\xEF\xBF\xBD");
}

TEST(PrefsStore, DeleteAllErasesEveryKeyOnDisk) {
    const auto disk = FileSystem::memory();
    PrefsStore store(kStore, disk);
    store.setInt("Levels", 4);
    store.setInt("opencue3", 1);
    store.setString("LoggedType", "guest");

    store.deleteAll();
    EXPECT_FALSE(store.hasKey("Levels"));
    EXPECT_FALSE(store.hasKey("LoggedType"));
    EXPECT_TRUE(store.lastWriteOk());
    PrefsStore reopened(kStore, disk);
    EXPECT_FALSE(reopened.hasKey("Levels"));
    EXPECT_FALSE(reopened.hasKey("opencue3"));
    EXPECT_FALSE(reopened.hasKey("LoggedType"));
}

TEST(PrefsStore, BatchWritesOnceAtTheEnd) {
    const auto disk = std::make_shared<FaultyFileSystem>();
    PrefsStore store(kStore, disk);
    store.setInt("Levels", 1);
    // Counting starts after a first write, so the measured write replaces an existing file, just
    // as the batch will.
    int before = disk->steps();
    store.setInt("Coins", 0);
    const int stepsOfOneWrite = disk->steps() - before;
    const std::optional<std::string> fileBefore = disk->contents(kStore);

    before = disk->steps();
    store.batch([&] {
        store.setInt("Levels", 2);
        // The inner batch has ended by the next line while the outer is still open, so this also
        // proves that only the outermost end writes.
        store.batch([&] { store.setInt("Coins", 100); });
        EXPECT_EQ(disk->contents(kStore), fileBefore) << "nothing reaches the disk inside";
        EXPECT_EQ(store.getInt("Coins"), 100);
    });
    EXPECT_EQ(disk->steps() - before, stepsOfOneWrite);
    PrefsStore reopened(kStore, disk);
    EXPECT_EQ(reopened.getInt("Levels"), 2);
    EXPECT_EQ(reopened.getInt("Coins"), 100);

    before = disk->steps();
    store.batch([] {});
    EXPECT_EQ(disk->steps(), before) << "a group without changes writes nothing";
}

TEST(PrefsStore, RealDiskHoldsOneSealedFileAndItsLastGoodCopy) {
    std::string dirTemplate = testing::TempDir() + "prefs-disk-XXXXXX";
    // mkdtemp fills in the X's in place, so the path is taken from the string only afterwards.
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const std::filesystem::path dir = dirTemplate;
    const std::filesystem::path path = dir / "progress.prefs";
    {
        PrefsStore store(path);
        store.setInt("Levels", 1);
        store.setInt("Levels", 2);
        EXPECT_TRUE(store.lastWriteOk());
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"progress.prefs", "progress.prefs.bak",
                                               "progress.prefs.lock"}));

    std::ifstream in(path, std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(file.str(), engine::sealPrefs("{\n\"Levels\": 2\n}"));
    EXPECT_EQ(PrefsStore(path).getInt("Levels"), 2);
    std::filesystem::remove_all(dir);
}

}  // namespace
