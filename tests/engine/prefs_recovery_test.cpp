/*
 * Checks that PrefsStore loses as little as possible to damage and that one instance at a time
 * writes a path. Files are built with encodePrefs or sealPrefs, put on a FaultyFileSystem and
 * loaded by constructing a store; a later set triggers the save, which first puts a damaged store
 * aside. The one-writer tests depend on lifetimes: a store holds its path until it is destroyed,
 * so the blocks and the reset in them are part of what is tested.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "helpers/FaultyFileSystem.h"

using engine::LogCapture;
using engine::PrefsStore;
using engine::PrefsValues;

namespace {

const std::filesystem::path kStore = "/saves/progress.prefs";
const std::filesystem::path kBackup = "/saves/progress.prefs.bak";
// Where the first save after a damaged load leaves the bytes it is about to replace.
const std::filesystem::path kDamaged = "/saves/progress.prefs.damaged";

class PrefsRecovery : public testing::Test {
protected:
    void SetUp() override { engine::Log::setEcho(false); }
    void TearDown() override { engine::Log::setEcho(true); }
};
using PrefsOneWriter = PrefsRecovery;

/// A store of a player some way into the game, as the game writes it.
PrefsValues playedValues() {
    // Twenty keys with the cues below, among them both ends of the int range and texts with
    // quotes, a backslash and non-ASCII letters. The smallest int is written as a subtraction
    // because 2147483648 does not fit an int literal.
    PrefsValues values = {{"Levels", 7},          {"Coins", 777},
                          {"firsttime", 1},       {"victory", 1},
                          {"LoggedType", "玩家"}, {"name", "Zoë \"Q\" \\ /"},
                          {"big", 2147483647},    {"small", -2147483647 - 1}};
    for (int cue = 0; cue < 12; ++cue) values["opencue" + std::to_string(cue)] = cue % 2;
    return values;
}

/// The payload of a sealed file with one key's value text replaced.
std::string withValue(const std::string& payload, const std::string& key,
                      const std::string& value) {
    // The quotes keep "opencue1" from matching "opencue11". The key must exist, since a failed
    // search is not checked.
    const std::string label = "\"" + key + "\": ";
    const size_t start = payload.find(label) + label.size();
    // Relies on one key per line: the value runs to the line's end, less the comma that every key
    // but the last has. With "true" for Coins, the line's 777 becomes true and its comma stays.
    size_t end = payload.find('\n', start);
    if (payload[end - 1] == ',') --end;
    std::string damaged = payload;
    damaged.replace(start, end - start, value);
    return damaged;
}

/// One damaged value: a wrong kind, or bytes that are no JSON at all (quotes, brackets,
/// newlines and bytes that are not UTF-8 among them).
std::string randomBadValue(std::mt19937& random) {
    static const std::vector<std::string> kinds = {
        "1e30",
        "-1e30",
        "1.5",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "true",
        "false",
        "null",
        "[]",
        "[1,2]",
        "{}",
        R"({"Coins":1})",
        "\"\xff\"",
        "\"\xc3\"",
        "\"\xed\xa0\x80\"",
        "\"\\ud800\"",
        "",
        "\"unterminated",
        "0x10",
    };
    // Half the values come from the list; the others are 1 to 12 bytes drawn from an alphabet rich
    // in JSON punctuation. Such bytes may happen to form a valid value, such as a single digit, so
    // callers cannot assume that the key is dropped.
    if (random() % 2 == 0) return kinds[random() % kinds.size()];
    static const std::string alphabet = "0123456789-+.eE\"{}[],:\\ \n\tabc\x80\xbf\xc3\xff\x01";
    std::string bytes(1 + random() % 12, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    return bytes;
}

TEST_F(PrefsRecovery, AThousandOneValueCorruptionsKeepEveryOtherKey) {
    const PrefsValues played = playedValues();
    std::vector<std::string> keys;
    for (const auto& [key, value] : played) keys.push_back(key);
    const std::string good = engine::encodePrefs(played);
    const std::string payload = good.substr(good.find('\n') + 1);

    // The fixed seed gives the same 1000 rounds on each run, so a failing round can be repeated.
    std::mt19937 random(1225);
    int dropped = 0;
    for (int round = 0; round < 1000; ++round) {
        const std::string& key = keys[random() % keys.size()];
        const std::string value = randomBadValue(random);
        // Odd rounds have a copy, even rounds do not, so each way gets 500 rounds.
        const bool withCopy = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << ", \"" << key << "\" := " << value
                                        << (withCopy ? ", with a good copy" : ""));
        const auto disk = std::make_shared<FaultyFileSystem>();
        // The seal is made after the change, so only the one value is wrong and not the file's
        // length or checksum.
        disk->put(kStore, engine::sealPrefs(withValue(payload, key, value)));
        if (withCopy) disk->put(kBackup, good);

        LogCapture log;
        const PrefsStore store(kStore, disk);
        for (const auto& [other, want] : played) {
            if (other == key) continue;
            const auto it = store.values().find(other);
            ASSERT_TRUE(it != store.values().end()) << "lost \"" << other << "\"";
            ASSERT_EQ(it->second, want) << "changed \"" << other << "\"";
        }
        // Counted and not asserted, because random bytes can turn out to be a value that loads.
        if (!store.hasKey(key)) ++dropped;
        // The good copy gives back the damaged value.
        if (withCopy) ASSERT_TRUE(store.hasKey(key));
        // None is allowed as well as one, for the rounds whose bytes happen to be valid.
        ASSERT_LE(log.lines().size(), 1u);
    }
    RecordProperty("dropped", dropped);
}

TEST_F(PrefsRecovery, TheDamagedFileIsKeptAsideBeforeTheFirstSaveReplacesIt) {
    const std::string good = engine::encodePrefs({{"Coins", 250}});
    // The padding alone is as long as the limit, so the whole file exceeds it although its seal is
    // right. Its Coins value of 1 is expected in no case, which shows that such a file is not read
    // for values.
    const std::string huge = engine::sealPrefs("{\"Coins\": 1,\n\"pad\": \"" +
                                               std::string(PrefsStore::kMaxFileBytes, 'x') + "\"}");
    // In the checksum case the last byte is swapped for a 9, which keeps the length right and
    // leaves only the checksum to find the damage.
    const struct {
        const char* name;
        std::string store;
        std::optional<std::string> backup;
        int coins;
    } cases[] = {
        {"checksum mismatch, good copy", good.substr(0, good.size() - 1) + "9", good, 250},
        {"one bad value, no copy", engine::sealPrefs("{\n\"Coins\": 250,\n\"Levels\": 1e30\n}"),
         std::nullopt, 250},
        {"too big, good copy", huge, good, 250},
        {"too big, no copy", huge, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto disk = std::make_shared<FaultyFileSystem>();
        // An older file already has the name, which shows both that loading leaves it alone and
        // that the save replaces it.
        disk->put(kDamaged, "an older damaged store");
        disk->put(kStore, c.store);
        if (c.backup) disk->put(kBackup, *c.backup);
        {
            LogCapture log;
            PrefsStore store(kStore, disk);
            EXPECT_EQ(store.getInt("Coins"), c.coins);
            EXPECT_EQ(disk->contents(kDamaged), "an older damaged store") << "kept until a save";
            store.setInt("firsttime", 1);
            EXPECT_TRUE(store.lastWriteOk());
            // The last line is compared because loading the damaged store has already logged one.
            EXPECT_EQ(log.lines().back(),
                      "prefs: the damaged /saves/progress.prefs is kept as "
                      "/saves/progress.prefs.damaged");
            store.setInt("firsttime", 1);
            // After another set the kept file must still be the damaged one, not the good store
            // that took its place.
            EXPECT_EQ(disk->contents(kDamaged), c.store) << "the newest damaged file, once";
        }
        LogCapture log;
        const PrefsStore reopened(kStore, disk);
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        EXPECT_EQ(reopened.getInt("Coins"), c.coins);
        EXPECT_EQ(reopened.getInt("firsttime"), 1);
    }
}

TEST_F(PrefsRecovery, AFailedSetAsideWritesNothingOverTheDamagedFile) {
    const auto disk = std::make_shared<FaultyFileSystem>();
    disk->put(kStore, "junk");
    PrefsStore store(kStore, disk);
    // The first write of this save is the one that puts the damaged file aside. If it fails, the
    // store's path still has the only copy of those bytes, so the save must stop there.
    disk->failAt(FaultyFileSystem::Step::Write, ENOSPC);
    store.setInt("Coins", 5);
    EXPECT_FALSE(store.lastWriteOk());
    EXPECT_EQ(disk->contents(kStore), "junk");
    EXPECT_EQ(store.getInt("Coins"), 5);
}

TEST_F(PrefsRecovery, AStoreThatWouldPassTheLimitIsNotWritten) {
    const auto disk = std::make_shared<FaultyFileSystem>();
    PrefsStore store(kStore, disk);
    store.setInt("Coins", 250);
    LogCapture log;
    store.setString("pad", std::string(PrefsStore::kMaxFileBytes, 'x'));
    EXPECT_FALSE(store.lastWriteOk());
    ASSERT_EQ(log.lines().size(), 1u);
    // Only the start of the size is compared, as the exact count also depends on the header and
    // the other keys.
    EXPECT_TRUE(
        log.lines()[0].starts_with("prefs: could not save /saves/progress.prefs (it would "
                                   "hold 1048"))
        << log.lines()[0];
    // The refused text stays in memory only; the file is still the one from the save before it.
    EXPECT_EQ(PrefsStore(kStore, disk).getInt("Coins"), 250);
}

TEST_F(PrefsOneWriter, ASecondStoreOnTheFileReadsItButNeverWritesIt) {
    const auto disk = std::make_shared<FaultyFileSystem>();
    // Held by pointer so that the test can close it midway, while the disk lives on.
    auto first = std::make_unique<PrefsStore>(kStore, disk);
    first->setInt("Coins", 100);
    {
        LogCapture log;
        PrefsStore second(kStore, disk);
        EXPECT_TRUE(second.inUseElsewhere());
        EXPECT_EQ(second.getInt("Coins"), 100);
        second.setInt("Coins", 5);
        EXPECT_FALSE(second.lastWriteOk());
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{
                      "prefs: /saves/progress.prefs is in use by another instance; this one will "
                      "not write it",
                      "prefs: could not save /saves/progress.prefs (it is in use by another "
                      "instance); the change is kept in memory"}));
    }
    // The first store must still be able to write after the second has come and gone.
    first->setInt("Coins", 150);
    EXPECT_FALSE(first->inUseElsewhere());
    first.reset();

    // Once the first is closed, the file has a writer again.
    PrefsStore next(kStore, disk);
    EXPECT_FALSE(next.inUseElsewhere());
    // It is 150 and not 5: the second store's change never left its memory.
    EXPECT_EQ(next.getInt("Coins"), 150);
    next.setInt("Coins", 200);
    EXPECT_TRUE(next.lastWriteOk());
}

TEST_F(PrefsOneWriter, TemporariesLeftByAKilledWriterAreRemoved) {
    const auto disk = std::make_shared<FaultyFileSystem>();
    {
        PrefsStore store(kStore, disk);
        store.setInt("Coins", 1);
        // The second save creates the .bak file that must survive the cleanup.
        store.setInt("Coins", 2);
    }
    for (const char* left :
         {"/saves/progress.prefs.tmp", "/saves/progress.prefs.bak.tmp",
          "/saves/progress.prefs.4242-7.tmp", "/saves/progress.prefs.bak.4242-8.tmp"})
        disk->put(left, "half a write");
    // Shares the folder and the .tmp ending but not the store's name, so the cleanup must leave
    // it.
    disk->put("/saves/other.prefs.1-1.tmp", "another store's");
    // Opening is enough to remove the leftovers; nothing is saved after this.
    const PrefsStore store(kStore, disk);
    EXPECT_EQ(disk->names(),
              (std::vector<std::string>{"/saves/other.prefs.1-1.tmp", "/saves/progress.prefs",
                                        "/saves/progress.prefs.bak"}));
}

}  // namespace
