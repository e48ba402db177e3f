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
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

using engine::LogCapture;
using engine::PrefsStore;

namespace {

/// What the writer tells the test, in memory both processes share.
struct Progress {
    std::atomic<int> ready;
    std::atomic<int> writes;  ///< writes that have returned
};

/// Writes for ever: the n-th write sets "k" to (n + 1) / 2 when n is odd and "j" to -(n / 2)
/// when n is even, so the store always tells how many writes reached it: k - j.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& path, Progress& progress) {
    PrefsStore store(path);
    int writes = store.getInt("k") - store.getInt("j");
    progress.writes = writes;
    progress.ready = 1;
    for (;;) {
        ++writes;
        if (writes % 2 == 1)
            store.setInt("k", (writes + 1) / 2);
        else
            store.setInt("j", -(writes / 2));
        if (!store.lastWriteOk()) _exit(2);
        progress.writes = writes;
    }
}

TEST(PrefsCrash, KilledWriterLeavesTheLastOrThePreviousValues) {
    std::string dirTemplate = testing::TempDir() + "prefs-crash-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const std::filesystem::path dir = dirTemplate;
    const std::filesystem::path path = dir / "progress.prefs";

    void* shared =
        mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Progress& progress = *new (shared) Progress{};

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> writesBeforeKill(0, 2);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int unacknowledged = 0;
    for (int round = 0; round < 1000; ++round) {
        progress.ready = 0;
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) writeUntilKilled(path, progress);

        // The kill comes at a random moment after a random number of whole writes, so every
        // round writes something however slow the disk is.
        const int wholeWrites = writesBeforeKill(random);
        bool exitedEarly = false;
        const auto waitFor = [&](const auto& done) {
            while (!exitedEarly && !done()) {
                exitedEarly = waitpid(writer, nullptr, WNOHANG) == writer;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        };
        waitFor([&] { return progress.ready == 1; });
        const int first = progress.writes;
        waitFor([&] { return progress.writes >= first + wholeWrites; });
        ASSERT_FALSE(exitedEarly) << "the writer stopped by itself, round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself (a write failed), round " << round;

        const int acknowledged = progress.writes;
        LogCapture log;
        const PrefsStore store(path);
        const int k = store.getInt("k");
        const int j = store.getInt("j");
        ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
        ASSERT_TRUE(k + j == 0 || k + j == 1) << "k " << k << ", j " << j << ", round " << round;
        const int found = k - j;
        ASSERT_TRUE(found == acknowledged || found == acknowledged + 1)
            << found << " writes found, " << acknowledged << " acknowledged, round " << round;
        if (found == acknowledged + 1) ++unacknowledged;
    }
    RecordProperty("writes", progress.writes.load());
    RecordProperty("killedBetweenRenameAndReturn", unacknowledged);

    munmap(shared, sizeof(Progress));
    std::filesystem::remove_all(dir);
}

}  // namespace
