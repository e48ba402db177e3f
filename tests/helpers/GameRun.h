#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct GameRun {
    int status;
    std::string output;
};

/// Runs the game binary (`CUSHION_BINARY_PATH`, set by the test target) with `args`, standard
/// error folded into the output. A run that would never end is stopped after a minute and
/// shows as status 124.
inline GameRun runGame(const std::string& args) {
    const std::string command =
        "timeout 60 " + std::string(CUSHION_BINARY_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "could not start: " + command};
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    const int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

}  // namespace testing_support
