#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct GameRun {
    int status;
    std::string output;
};

/// Runs the game binary with `args`, standard error folded into the output.
GameRun runGame(const std::string& args) {
    const std::string command = std::string(CUSHION_BINARY_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    const int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("cushion-app-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

TEST(AppBinary, RunsHeadlessForGameSecondsAndExitsCleanly) {
    const GameRun r = runGame("--headless --seconds 5 --prefs " + tempPath("prefs.json"));
    EXPECT_EQ(r.status, 0) << r.output;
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

}  // namespace
