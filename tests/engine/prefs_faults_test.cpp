/*
 * Exercises PrefsStore on a FaultyFileSystem whose contents can be damaged and whose steps can be
 * made to fail or stop, then checks which values load and what is logged. Most tests start from
 * diskWithTwoSaves, where the store and its last good copy hold different values, so the values
 * read back tell which of the two they came from. Loading and its log lines happen in the
 * PrefsStore constructor, so a test must change the disk and create its LogCapture before it opens
 * the store under test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "helpers/FaultyFileSystem.h"

using engine::LogCapture;
using engine::PrefsStore;
using Step = FaultyFileSystem::Step;

namespace {

const std::filesystem::path kStore = "/saves/progress.prefs";
// This must stay the store's path plus the suffix PrefsStore gives its last good copy; otherwise
// put, remove and contents would act on a file the store never looks at.
const std::filesystem::path kBackup = "/saves/progress.prefs.bak";

/// The keys a level completion touches, read or written as one.
struct Progress {
    int levels = 0;
    int coins = 0;
    std::string name;
    // Compares all three fields, so a load that mixes two saves equals neither of them and fails
    // the test.
    bool operator==(const Progress&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Progress& p) {
        return out << "{Levels " << p.levels << ", Coins " << p.coins << ", \"" << p.name << "\"}";
    }
};

// The three differ in every field, so no mixture of them can pass for a whole save. Two names need
// multi-byte UTF-8, which puts such bytes in the files that get damaged.
const Progress kOlder{2, 150, "guest"};
const Progress kOld{3, 250, "Ünïcødé"};
const Progress kNew{4, 350, "玩家"};

// The batch turns three sets into one write. The failure and stop tests count steps within a
// single save, so separate writes would shift every count.
void save(PrefsStore& store, const Progress& p) {
    store.batch([&] {
        store.setInt("Levels", p.levels);
        store.setInt("Coins", p.coins);
        store.setString("LoggedType", p.name);
    });
}

// Gives what this store holds in memory, which after a failed save is newer than the disk. To see
// what was really saved, the tests read through a new PrefsStore on the same disk.
Progress read(const PrefsStore& store) {
    return {store.getInt("Levels"), store.getInt("Coins"), store.getString("LoggedType")};
}

/// The disk after two saves: kOld in the store, kOlder as the last good copy.
std::shared_ptr<FaultyFileSystem> diskWithTwoSaves() {
    // The second save is what leaves kOlder as the copy. The local store is gone on return, which
    // frees the path: a later store could not write while this one was still open.
    auto disk = std::make_shared<FaultyFileSystem>();
    PrefsStore store(kStore, disk);
    save(store, kOlder);
    save(store, kOld);
    return disk;
}

// Damage is expected here, so its messages are kept off the console; LogCapture still receives
// them. TearDown turns the echo back on even after a failed assertion, for the tests that follow.
class PrefsFaults : public testing::Test {
protected:
    void SetUp() override { engine::Log::setEcho(false); }
    void TearDown() override { engine::Log::setEcho(true); }
};

using PrefsDamage = PrefsFaults;
using PrefsWriteFailure = PrefsFaults;
using PrefsStop = PrefsFaults;

TEST_F(PrefsDamage, EveryTruncationAndFlippedBitLoadsTheLastGoodCopy) {
    const auto disk = diskWithTwoSaves();
    const std::string good = *disk->contents(kStore);

    // Holds every shorter prefix, the empty file included, and nine changes of each byte: one per
    // bit and one of all eight bits. A good file of n bytes gives n + 9n cases, so 200 bytes would
    // give 2000.
    std::vector<std::string> damaged;
    for (size_t length = 0; length < good.size(); ++length)
        damaged.push_back(good.substr(0, length));
    for (size_t i = 0; i < good.size(); ++i) {
        for (const unsigned mask :
             {0x01u, 0x02u, 0x04u, 0x08u, 0x10u, 0x20u, 0x40u, 0x80u, 0xFFu}) {
            std::string file = good;
            // XOR with a mask that is not zero always changes the byte, so no entry is equal to
            // the good file.
            file[i] = static_cast<char>(static_cast<unsigned char>(file[i]) ^ mask);
            damaged.push_back(file);
        }
    }
    for (const std::string& file : damaged) {
        // Only the store is replaced. The copy from diskWithTwoSaves serves every round, which
        // works because loading leaves it alone and nothing is saved in this loop.
        disk->put(kStore, file);
        LogCapture log;
        const PrefsStore store(kStore, disk);
        ASSERT_EQ(read(store), kOlder) << "file: " << file;
        // Must be an ASSERT: the checks below index the first line, which would not exist in an
        // empty list.
        ASSERT_EQ(log.lines().size(), 1u) << "file: " << file;
        ASSERT_TRUE(log.lines()[0].starts_with("prefs: /saves/progress.prefs is damaged ("))
            << log.lines()[0];
        ASSERT_TRUE(log.lines()[0].ends_with("); using the last good copy")) << log.lines()[0];
    }
}

TEST_F(PrefsDamage, SealedPayloadsThatAreNotAnObjectLoadTheLastGoodCopy) {
    const auto disk = diskWithTwoSaves();
    for (const std::string payload : {"", "not json", "[1,2]", "7", R"("text")"}) {
        // Sealing gives the payload a header that fits it, so the load gets past the length and
        // checksum checks and has to refuse the contents themselves.
        disk->put(kStore, engine::sealPrefs(payload));
        LogCapture log;
        const PrefsStore store(kStore, disk);
        EXPECT_EQ(read(store), kOlder) << payload;
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "prefs: /saves/progress.prefs is damaged (the contents are not "
                                   "a JSON object); using the last good copy"});
    }
}

TEST_F(PrefsDamage, ABadValueIsDroppedAloneAndTakenFromTheLastGoodCopy) {
    // The store holds kOld but for the "Coins" value; the last good copy holds kOlder.
    const std::string notANumber = "holds neither a 32-bit integer nor a text";
    // The first eight are valid JSON of the wrong kind or range: 2147483648 is one above INT_MAX
    // and -2147483649 one below INT_MIN. The last three cannot be parsed: bytes that are not
    // UTF-8, a malformed number, and nothing at all between colon and comma.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1.5", notANumber},         {"1e30", notANumber},       {"2147483648", notANumber},
        {"-2147483649", notANumber}, {"null", notANumber},       {"true", notANumber},
        {"[1]", notANumber},         {R"({"a":1})", notANumber}, {"\"\xff\xfe\"", "cannot be read"},
        {"25x0", "cannot be read"},  {"", "cannot be read"},
    };
    const auto disk = diskWithTwoSaves();
    const std::string good = *disk->contents(kStore);
    const std::string payload = good.substr(good.find('\n') + 1);
    // Marks the value's text, here 250, from just after the label up to the next comma. This needs
    // another key to follow "Coins"; as the last key it would have no comma, and the replacement
    // would run on over the closing brace.
    const size_t coins = payload.find("\"Coins\": ") + std::strlen("\"Coins\": ");
    const size_t coinsEnd = payload.find(',', coins);
    for (const auto& [value, why] : cases) {
        std::string damaged = payload;
        damaged.replace(coins, coinsEnd - coins, value);
        // Without a new seal the header would no longer fit, and the whole file would be given up
        // for the copy instead of the one key.
        disk->put(kStore, engine::sealPrefs(damaged));
        LogCapture log;
        const PrefsStore store(kStore, disk);
        // Levels 3 and the name come from the store, Coins 150 from the copy; the damaged store
        // had 250.
        EXPECT_EQ(read(store), (Progress{kOld.levels, kOlder.coins, kOld.name})) << value;
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "prefs: /saves/progress.prefs is damaged (key \"Coins\" " + why +
                                   "); kept 2 other keys, took \"Coins\" from the last good copy"});
    }

    // With no good copy the key is only dropped; a value at the ends of the range is no damage.
    disk->remove(kBackup);
    disk->put(kStore, engine::sealPrefs(R"({"Coins":null,"Levels":2})"));
    {
        LogCapture log;
        const PrefsStore store(kStore, disk);
        // getInt gives 0 for a missing key too, so only hasKey shows that the key was dropped and
        // not loaded as 0.
        EXPECT_FALSE(store.hasKey("Coins"));
        EXPECT_EQ(store.getInt("Levels"), 2);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"prefs: /saves/progress.prefs is damaged "
                                                        "(key \"Coins\" " +
                                                        notANumber + "); kept 1 other key"});
    }
    disk->put(kStore, engine::sealPrefs(R"({"Coins":-2147483648,"Levels":2147483647})"));
    LogCapture log;
    const PrefsStore store(kStore, disk);
    EXPECT_EQ(store.getInt("Coins"), INT_MIN);
    EXPECT_EQ(store.getInt("Levels"), INT_MAX);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsDamage, EachCombinationOfStoreAndCopyLogsOneLine) {
    const std::string good = engine::sealPrefs(R"({"Coins":250})");
    // With its last byte cut off, the text no longer has the length its header states, yet the
    // "Coins" entry can still be read. "junk", in contrast, has nothing to recover.
    const std::string damaged = good.substr(0, good.size() - 1);
    struct Case {
        // nullopt means there is no such file, while an empty string is a file of no bytes; the
        // two are logged differently.
        std::optional<std::string> store, backup;
        int coins;
        std::string line;
    };
    const std::vector<Case> cases = {
        {std::nullopt, good, 250,
         "prefs: /saves/progress.prefs is missing; using the last good copy"},
        // With no good copy, what can be read of a damaged file is kept.
        {damaged, std::nullopt, 250,
         "prefs: /saves/progress.prefs is damaged (length mismatch) and there is no good copy; "
         "kept the 1 readable key"},
        {"junk", damaged, 250,
         "prefs: /saves/progress.prefs is damaged (no header line) and its last good copy is "
         "damaged (length mismatch); kept the 1 readable key"},
        {"junk", "junk", 0,
         "prefs: /saves/progress.prefs is damaged (no header line) and its last good copy is "
         "damaged (no header line); starting empty"},
        {std::nullopt, "", 0,
         "prefs: /saves/progress.prefs is missing and its last good copy is damaged (the file is "
         "empty); starting empty"},
    };
    for (const Case& c : cases) {
        const auto disk = std::make_shared<FaultyFileSystem>();
        if (c.store) disk->put(kStore, *c.store);
        if (c.backup) disk->put(kBackup, *c.backup);
        LogCapture log;
        PrefsStore store(kStore, disk);
        EXPECT_EQ(store.getInt("Coins"), c.coins) << c.line;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});

        // The next write puts a good store in place and keeps the copy it did not make.
        store.setInt("Levels", 1);
        EXPECT_TRUE(store.lastWriteOk());
        // Where the case had no copy, there must still be none: a damaged store may not become the
        // last good copy, nor replace one.
        EXPECT_EQ(disk->contents(kBackup), c.backup);
        EXPECT_EQ(PrefsStore(kStore, disk).getInt("Levels"), 1);
    }
}

// One write goes through these steps; each case makes one of them fail.
//   last good copy: Open 1, Write 1, Flush 1, Close 1, Rename 1, FlushFolder 1
//   store:          Open 2, Write 2, Flush 2, Close 2, Rename 2, FlushFolder 2
struct Failure {
    Step step;
    // Counted from the call to failAt, not from the start of the disk, so the two saves that
    // prepared it do not matter: Open 2 is the second open of the next save.
    int nth;
    // An errno value; its strerror text must appear in the logged line.
    int err;
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
};

class PrefsWriteFailureAt : public PrefsFaults, public testing::WithParamInterface<Failure> {};

TEST_P(PrefsWriteFailureAt, LeavesTheStoreAsItWasAndKeepsTheValueInMemory) {
    const Failure f = GetParam();
    const auto disk = diskWithTwoSaves();
    PrefsStore store(kStore, disk);
    const std::optional<std::string> storeBefore = disk->contents(kStore);

    // Armed after the store has loaded, so that the failure hits the save and not the load.
    disk->failAt(f.step, f.err, f.nth);
    LogCapture log;
    save(store, kNew);
    EXPECT_FALSE(store.lastWriteOk());
    EXPECT_EQ(read(store), kNew);
    EXPECT_EQ(disk->contents(kStore), storeBefore);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("prefs: could not save /saves/progress.prefs ("));
    EXPECT_NE(log.lines()[0].find(std::strerror(f.err)), std::string::npos) << log.lines()[0];
    EXPECT_EQ(disk->names(), (std::vector<std::string>{kStore.string(), kBackup.string()}))
        << "no temporary file is left behind";
    // A store opened beside the live one logs that the path is in use, so this comes after the
    // count of log lines.
    EXPECT_EQ(read(PrefsStore(kStore, disk)), kOld);

    // Once the disk takes writes again, everything the run holds is saved.
    store.setInt("opencue3", 1);
    EXPECT_TRUE(store.lastWriteOk());
    const PrefsStore reopened(kStore, disk);
    EXPECT_EQ(read(reopened), kNew);
    EXPECT_EQ(reopened.getInt("opencue3"), 1);
}

// FlushFolder 2 is left out because the new store is in place by then and the old values would not
// load; the next test covers it.
INSTANTIATE_TEST_SUITE_P(
    PrefsStepsBeforeTheRename, PrefsWriteFailureAt,
    testing::Values(Failure{Step::Open, 1, EACCES, "CopyOpenNoPermission"},
                    Failure{Step::Write, 1, ENOSPC, "CopyWriteDiskFull"},
                    Failure{Step::Flush, 1, ENOSPC, "CopyFlushDiskFull"},
                    Failure{Step::Close, 1, EIO, "CopyCloseIoError"},
                    Failure{Step::Rename, 1, EACCES, "CopyRenameNoPermission"},
                    Failure{Step::FlushFolder, 1, EIO, "CopyFolderFlushIoError"},
                    Failure{Step::Open, 2, ENOSPC, "StoreOpenDiskFull"},
                    Failure{Step::Write, 2, ENOSPC, "StoreWriteDiskFull"},
                    Failure{Step::Flush, 2, ENOSPC, "StoreFlushDiskFull"},
                    Failure{Step::Flush, 2, EIO, "StoreFlushIoError"},
                    Failure{Step::Close, 2, EIO, "StoreCloseIoError"},
                    Failure{Step::Rename, 2, EACCES, "StoreRenameNoPermission"}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

TEST_F(PrefsWriteFailure, LastFolderFlushFailingIsReportedThoughTheFileIsInPlace) {
    const auto disk = diskWithTwoSaves();
    PrefsStore store(kStore, disk);
    // The second folder flush follows the store's rename. A reader therefore finds kNew already,
    // but the save is still reported as failed because its last step did not succeed.
    disk->failAt(Step::FlushFolder, EIO, 2);
    LogCapture log;
    save(store, kNew);
    EXPECT_FALSE(store.lastWriteOk());
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "prefs: could not save /saves/progress.prefs (flush folder of "
                               "/saves/progress.prefs: Input/output error); the change is kept "
                               "in memory"});
    EXPECT_EQ(read(PrefsStore(kStore, disk)), kNew);
}

// The disks a write can start from, and what a load finds there before it.
struct Start {
    const char* name;
    // A maker and not a disk, since every stop needs a fresh disk in the same state. The lambdas
    // below capture nothing, which lets them convert to this pointer.
    std::shared_ptr<FaultyFileSystem> (*make)();
    // Set when loading the old state logs damage; the other starts must load without a line.
    bool storeDamaged;
};

const Start kStarts[] = {
    {"fresh install", [] { return std::make_shared<FaultyFileSystem>(); }, false},
    {"one save",
     [] {
         auto disk = std::make_shared<FaultyFileSystem>();
         PrefsStore store(kStore, disk);
         save(store, kOld);
         return disk;
     },
     false},
    {"two saves", diskWithTwoSaves, false},
    {"damaged store",
     [] {
         auto disk = diskWithTwoSaves();
         // The load now falls back to the copy, so the old values of this start are kOlder and not
         // kOld.
         disk->put(kStore, "junk");
         return disk;
     },
     true},
};

TEST_F(PrefsStop, StopAfterEveryStepLoadsTheOldOrTheNewValues) {
    for (const Start& start : kStarts) {
        LogCapture quiet;
        Progress old;
        int stepsOfWrite;
        {
            const auto disk = start.make();
            PrefsStore store(kStore, disk);
            old = read(store);
            // Taken after the store is open, so the difference below counts the save's steps
            // alone.
            const int before = disk->steps();
            save(store, kNew);
            stepsOfWrite = disk->steps() - before;
        }
        // Both ends are included: 0 stops before the first step and stepsOfWrite lets the whole
        // save through. A save of 12 steps would give 13 stops, each with and without a power cut,
        // so 26 runs.
        for (int stop = 0; stop <= stepsOfWrite; ++stop) {
            for (const bool powerCut : {false, true}) {
                SCOPED_TRACE(testing::Message() << start.name << ", stopped after " << stop
                                                << " steps" << (powerCut ? ", power cut" : ""));
                const auto disk = start.make();
                {
                    // The block closes this store before the disk is read again, so the next one
                    // loads from the disk with no other instance on the path.
                    PrefsStore store(kStore, disk);
                    disk->stopAfter(stop);
                    save(store, kNew);
                    EXPECT_EQ(store.lastWriteOk(), stop == stepsOfWrite);
                }
                disk->heal();
                if (powerCut) disk->powerCut();

                LogCapture log;
                const Progress found = read(PrefsStore(kStore, disk));
                EXPECT_TRUE(found == old || found == kNew) << found;
                // In between either outcome is right, but the ends are fixed: no step done must
                // give the old values, all steps done the new ones.
                if (stop == 0) {
                    EXPECT_EQ(found, old);
                }
                if (stop == stepsOfWrite) {
                    EXPECT_EQ(found, kNew);
                }
                // Only a damaged start that still loads its old values may log. The message
                // indexes the first line, which is fine because it is built only when the
                // expectation fails and a line exists.
                if (!start.storeDamaged || found == kNew) {
                    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
                }

                // The last good copy is never torn either.
                if (const std::optional<std::string> backup = disk->contents(kBackup)) {
                    // There may be no copy yet, as after a first save; when there is one, it must
                    // decode completely.
                    EXPECT_TRUE(engine::decodePrefs(*backup).whole()) << *backup;
                }
            }
        }
    }
}

}  // namespace
