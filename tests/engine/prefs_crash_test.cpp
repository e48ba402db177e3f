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

/// What the writer and its rival tell the test, in memory the processes share.
struct Progress {
    std::atomic<int> ready;
    std::atomic<int> writes;       ///< writes that have returned
    std::atomic<int> rivalWrites;  ///< the rival's writes that have returned
    std::atomic<int> stopRival;
};

constexpr int kRefused = 3;

/// Writes for ever: the n-th write sets "k" to (n + 1) / 2 when n is odd and "j" to -(n / 2)
/// when n is even, so the store always tells how many writes reached it: k - j.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& path, Progress& progress) {
    PrefsStore store(path);
    if (store.inUseElsewhere()) _exit(kRefused);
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

/// A second game on the same store: it opens the store again and again and, whenever it
/// finds it free, adds one to "r" and lets go.
[[noreturn]] void rivalUntilStopped(const std::filesystem::path& path, Progress& progress) {
    while (!progress.stopRival) {
        {
            PrefsStore store(path);
            if (!store.inUseElsewhere()) {
                store.setInt("r", store.getInt("r") + 1);
                if (!store.lastWriteOk()) _exit(2);
                progress.rivalWrites = store.getInt("r");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    _exit(0);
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
    engine::Log::setEcho(false);
    const pid_t rival = fork();
    ASSERT_GE(rival, 0);
    if (rival == 0) rivalUntilStopped(path, progress);
    // A failed assertion must not leave the rival running.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{rival};

    int unacknowledged = 0;
    int refusedStarts = 0;
    for (int round = 0; round < 1000; ++round) {
        // A writer that finds the rival holding the store refuses to start; it is started again.
        progress.ready = 0;
        pid_t writer;
        for (;;) {
            writer = fork();
            ASSERT_GE(writer, 0);
            if (writer == 0) writeUntilKilled(path, progress);
            int status = 0;
            while (progress.ready == 0 && waitpid(writer, &status, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            if (progress.ready == 1) break;
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kRefused)
                << "the writer failed to start, round " << round;
            ++refusedStarts;
        }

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
        const int rivalAcknowledged = progress.rivalWrites;
        LogCapture log;
        const PrefsStore store(path);
        const int k = store.getInt("k");
        const int j = store.getInt("j");
        // The rival may hold the store just now; nothing else may be said of it.
        for (const std::string& line : log.lines())
            ASSERT_TRUE(line.ends_with("is in use by another instance; this one will not write it"))
                << line;
        ASSERT_GE(store.getInt("r"), rivalAcknowledged)
            << "a rival's write was lost, round " << round;
        ASSERT_TRUE(k + j == 0 || k + j == 1) << "k " << k << ", j " << j << ", round " << round;
        const int found = k - j;
        ASSERT_TRUE(found == acknowledged || found == acknowledged + 1)
            << found << " writes found, " << acknowledged << " acknowledged, round " << round;
        if (found == acknowledged + 1) ++unacknowledged;
    }
    progress.stopRival = 1;
    int rivalStatus = 0;
    ASSERT_EQ(waitpid(rival, &rivalStatus, 0), rival);
    reaper.pid = 0;
    EXPECT_TRUE(WIFEXITED(rivalStatus) && WEXITSTATUS(rivalStatus) == 0) << "a rival write failed";
    engine::Log::setEcho(true);
    EXPECT_EQ(PrefsStore(path).getInt("r"), progress.rivalWrites.load());
    EXPECT_GT(progress.rivalWrites.load(), 0) << "the rival never had the store";

    // Only the temporaries of the last killed write may be left.
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        temporaries += entry.path().extension() == ".tmp";
    EXPECT_LE(temporaries, 2);

    RecordProperty("writes", progress.writes.load());
    RecordProperty("rivalWrites", progress.rivalWrites.load());
    RecordProperty("refusedStarts", refusedStarts);
    RecordProperty("killedBetweenRenameAndReturn", unacknowledged);

    munmap(shared, sizeof(Progress));
    std::filesystem::remove_all(dir);
}

}  // namespace
