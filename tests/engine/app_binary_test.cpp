/*
 * Runs the built game as a separate process and judges it by its exit status and printed output.
 * Status 0 is a completed run, 1 a preferences store already in use, and 2 a bad flag, value, path
 * or input script. Rejected arguments must also give a short message, which tells a refusal apart
 * from a game that started and then failed. Files go under process-specific names in the temporary
 * folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "helpers/GameRun.h"

namespace {

using testing_support::GameRun;
using testing_support::runGame;

// The process id keeps test processes running at the same time off each other's files; within one
// process, each test must pick its own name.
std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("cushion-app-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

TEST(AppBinary, RunsHeadlessForGameSecondsAndExitsCleanly) {
    const GameRun r = runGame("--headless --seconds 5 --prefs " + tempPath("prefs.json"));
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(AppBinary, ASecondGameOnTheSameStoreRefusesToStartAndWritesNothing) {
    // The scope decides how long the store stays held: `running` must live through the second
    // launch and be destroyed before the last one.
    const std::string prefs = tempPath("shared-prefs.json");
    {
        engine::Log::setEcho(false);
        engine::PrefsStore running(prefs);  // the game already playing on this store
        running.setInt("Coins", 850);
        const GameRun second = runGame("--headless --frames 2 --prefs " + prefs);
        EXPECT_EQ(second.status, 1) << second.output;
        EXPECT_NE(second.output.find("cushion: " + prefs +
                                     " is in use by another Cushion; close that one first"),
                  std::string::npos)
            << second.output;
        // Another store opened on the same path still reads 850, so the refused run left the coins
        // as they were.
        EXPECT_EQ(engine::PrefsStore(prefs).getInt("Coins"), 850);
        engine::Log::setEcho(true);
    }
    // The same command now succeeds because leaving the scope destroyed the store that held the
    // path.
    EXPECT_EQ(runGame("--headless --frames 2 --prefs " + prefs).status, 0) << "free again";
    // The store may leave a backup and a lock file beside the main one; removing a name that does
    // not exist is no error.
    for (const char* suffix : {"", ".bak", ".lock"}) std::filesystem::remove(prefs + suffix);
}

TEST(AppBinary, WrongFlagsAndBrokenInputExitTwoWithAMessage) {
    GameRun r = runGame("--bogus");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("bogus"), std::string::npos) << r.output;

    r = runGame("--size 12 --headless");
    EXPECT_EQ(r.status, 2);

    const std::string script = tempPath("bad.input");
    std::ofstream(script) << "0.5 press 10 10\n1.0 wiggle 3 4\n";
    r = runGame("--headless --seconds 2 --input " + script);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
    std::filesystem::remove(script);

    r = runGame("--headless --seconds 1 --scene Nowhere");
    EXPECT_EQ(r.status, 2);
}

TEST(AppBinary, NumbersOutsideTheirRangeExitTwoWithAShortMessage) {
    struct Case {
        const char* flag;
        const char* value;
    };
    // The values cover non-numbers, infinities, negatives, zero and overflow: 1e309 is beyond a
    // double, 99999999999 beyond 32 bits, and 99999999999999999999 beyond 64 bits.
    const Case cases[] = {
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--seconds", "-inf"},
        {"--seconds", "1e309"},
        {"--seconds", "-1"},
        {"--seconds", "0"},
        {"--seconds", "1e12"},
        {"--frames", "nan"},
        {"--frames", "inf"},
        {"--frames", "1e309"},
        {"--frames", "-5"},
        {"--frames", "1000000000000"},
        {"--frames", "99999999999999999999"},
        {"--level", "nan"},
        {"--level", "1e309"},
        {"--level", "-3"},
        {"--level", "99999999999"},
        {"--seed", "nan"},
        {"--seed", "-1"},
        {"--seed", "1e309"},
    };
    const std::string prefs = tempPath("numbers-prefs.json");
    for (const Case& c : cases) {
        const GameRun r =
            runGame(std::string("--headless --prefs ") + prefs + " " + c.flag + " " + c.value);
        EXPECT_EQ(r.status, 2) << c.flag << " " << c.value;
        EXPECT_LT(r.output.size(), 200u) << c.flag << " " << c.value << ": " << r.output;
        // The message has to name the offending flag, so a rejection for some other reason does
        // not pass.
        EXPECT_NE(r.output.find(c.flag), std::string::npos) << r.output;
    }
}

TEST(AppBinary, UnusableFilePathsExitTwoBeforeTheGameStartsAndMakeNoFolder) {
    // This folder is never created here, so if it exists after a run, the game made it.
    const std::filesystem::path missing = tempPath("missing");
    const std::string aFile = tempPath("plain-file");
    std::ofstream(aFile) << "not a folder";
    struct Case {
        const char* flag;
        std::string path;
    };
    // The cases are a missing parent folder, a folder given where a file is needed, and a plain
    // file used as a folder.
    const Case cases[] = {
        {"--screenshot", (missing / "shot.png").string()},
        {"--screenshot", std::filesystem::temp_directory_path().string()},
        {"--screenshot", aFile + "/shot.png"},
        {"--screenshot", "/proc/cushion-shot.png"},  // a folder nobody may add files to
        {"--prefs", (missing / "prefs.json").string()},
        {"--prefs", std::filesystem::temp_directory_path().string()},
    };
    for (const Case& c : cases) {
        const GameRun r = runGame(std::string("--headless --seconds 1 ") + c.flag + " " + c.path);
        EXPECT_EQ(r.status, 2) << c.flag << " " << c.path << ": " << r.output;
        // The game logs as soon as it starts: a short output means it never did.
        EXPECT_LT(r.output.size(), 200u) << c.flag << " " << c.path << ": " << r.output;
        EXPECT_FALSE(std::filesystem::exists(missing)) << c.flag << " " << c.path;
        // Clearing the folder after each case keeps one failure from making the following cases
        // fail too.
        std::filesystem::remove_all(missing);
    }
    std::filesystem::remove(aFile);
}

TEST(AppBinary, AScreenshotInAnExistingFolderIsWritten) {
    const std::string shot = tempPath("shot.png");
    const GameRun r = runGame("--headless --frames 2 --prefs " + tempPath("shot-prefs.json") +
                              " --screenshot " + shot);
    EXPECT_EQ(r.status, 0) << r.output;
    // file_size throws when the file is missing, so this line covers both existence and content.
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    std::filesystem::remove(shot);
}

}  // namespace
