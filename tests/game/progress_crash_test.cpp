/*
 * Forks a player process that keeps saving progress, kills it with SIGKILL at random moments, and
 * checks that the file left behind holds a whole update. The two processes share a small block of
 * memory: the player raises a counter after each saved update, and the test compares that counter
 * with what it reads from the store. Every round plays on from the same file, so the progress
 * grows through the test. Levels, coins and cues are tied by simple arithmetic, which lets a
 * half-saved update show as numbers that cannot belong together.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <thread>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/SavedProgress.h"

using engine::LogCapture;
using engine::PrefsStore;

namespace {

constexpr int kCuePrice = 30;

/// What the player process tells the test, in memory both processes share.
struct Progress {
    std::atomic<int> ready;
    std::atomic<int> updates;  ///< progress updates that have returned
};

/// Plays for ever on the saved progress at `path`: completes the newest level, buys the next
/// cue, and so on. After k completions and j purchases (j is k or k - 1) "Levels" is k, cues
/// 0 to j - 1 are owned and the balance is 100 k - 30 j.
[[noreturn]] void playUntilKilled(const std::filesystem::path& path, Progress& progress) {
    engine::Log::setEcho(false);
    engine::Runtime::Config config;
    config.prefsPath = path.string();
    engine::Runtime rt(config);
    const int levels = SavedProgress::levels();
    // Works out the purchases from the saved balance: Levels 5 with Coins 380 gives (500 - 380) /
    // 30 = 4, so cue 4 is bought next.
    int bought = (100 * levels - SavedProgress::coins()) / kCuePrice;
    // Restarting from the stored total also counts an update that was saved just before the last
    // kill but never counted. It must be set before `ready`, or the test could take the previous
    // round's count as its start.
    progress.updates = levels + bought;
    progress.ready = 1;
    for (;;) {
        if (bought == SavedProgress::levels()) {
            SavedProgress::completeLevel(SavedProgress::levels(), 3);
        } else if (SavedProgress::buyCue(bought, kCuePrice)) {
            ++bought;
        } else {
            // _exit skips the exit handlers and stream buffers this process inherited from the
            // test at the fork.
            _exit(3);
        }
        if (!rt.prefs().lastWriteOk()) _exit(2);
        ++progress.updates;
    }
}

TEST(ProgressCrash, AKilledUpdateLeavesTheOldOrTheNewProgressNeverAMix) {
    std::string dirTemplate = testing::TempDir() + "progress-crash-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const std::filesystem::path dir = dirTemplate;
    const std::filesystem::path path = dir / "progress.prefs";
    // Ends the first run, during which completeLevel changes nothing.
    PrefsStore(path).setInt("firsttime", 1);

    // MAP_SHARED keeps the counter common to both processes after the fork, and its last value
    // outlives the killed player.
    void* shared =
        mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Progress& progress = *new (shared) Progress{};

    std::mt19937 random(5150);
    std::uniform_int_distribution<int> updatesBeforeKill(0, 2);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int unacknowledged = 0;
    int lastLevels = 0;
    for (int round = 0; round < 250; ++round) {
        progress.ready = 0;
        const pid_t player = fork();
        ASSERT_GE(player, 0);
        if (player == 0) playUntilKilled(path, progress);

        // A random number of whole updates, then a kill at a random moment, so each round
        // lands somewhere inside an update however slow the disk is.
        const int wholeUpdates = updatesBeforeKill(random);
        bool exitedEarly = false;
        const auto waitFor = [&](const auto& done) {
            while (!exitedEarly && !done()) {
                // A successful wait also reaps the player, so the early-exit assertion has to come
                // before the kill and the second waitpid.
                exitedEarly = waitpid(player, nullptr, WNOHANG) == player;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        };
        waitFor([&] { return progress.ready == 1; });
        const int first = progress.updates;
        waitFor([&] { return progress.updates >= first + wholeUpdates; });
        ASSERT_FALSE(exitedEarly) << "the player stopped by itself, round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        kill(player, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(player, &status, 0), player);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the player stopped by itself (an update failed), round " << round;

        const int acknowledged = progress.updates;
        LogCapture log;
        const PrefsStore store(path);
        ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
        const int levels = store.getInt("Levels");
        const int coins = store.getInt("Coins");
        // Levels 5 with Coins 380 gives 120, four cues. Had only Levels moved on to 6, the result
        // would be 220, which 30 does not divide.
        const int spent = 100 * levels - coins;
        ASSERT_EQ(spent % kCuePrice, 0)
            << "Levels " << levels << " with Coins " << coins << ", round " << round;
        const int bought = spent / kCuePrice;
        ASSERT_TRUE(bought == levels || bought == levels - 1)
            << "Levels " << levels << " with Coins " << coins << ", round " << round;
        for (int cue = 0; cue < bought; ++cue)
            ASSERT_EQ(store.getInt("opencue" + std::to_string(cue)), 1)
                << cue << ", round " << round;
        ASSERT_FALSE(store.hasKey("opencue" + std::to_string(bought)))
            << "cue " << bought << " owned with Coins " << coins << ", round " << round;
        ASSERT_GE(levels, lastLevels) << "progress went back, round " << round;
        lastLevels = levels;

        const int found = levels + bought;
        // One update more than acknowledged is allowed, because the kill can land after the save
        // but before the counter goes up. With 9 updates found, the counter may read 9 or 8.
        ASSERT_TRUE(found == acknowledged || found == acknowledged + 1)
            << found << " updates found, " << acknowledged << " acknowledged, round " << round;
        if (found == acknowledged + 1) ++unacknowledged;
    }
    RecordProperty("updates", progress.updates.load());
    RecordProperty("killedBetweenRenameAndReturn", unacknowledged);

    munmap(shared, sizeof(Progress));
    std::filesystem::remove_all(dir);
}

}  // namespace
