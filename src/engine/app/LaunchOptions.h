#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// What the command line asked for.
struct LaunchOptions {
    bool headless = false;
    std::string prefsPath;  ///< empty: the per-user data folder
    std::string language;   ///< "", "default" or "zh"
    int width = 1280;
    int height = 720;
    std::optional<float> seconds;
    std::optional<long> frames;
    std::string screenshot;  ///< PNG path; renders offscreen
    std::optional<std::uint32_t> seed;
    std::string scene;  ///< start scene instead of the loading scene
    std::optional<int> level;
    std::string inputFile;
    bool fps = false;          ///< frame-rate readout
    bool noAds = false;        ///< no desktop stand-in for the native host
    std::string autoplay;      ///< a skill preset: the level plays itself, headless
    std::string server;        ///< online server "HOST:PORT"; empty: none named
    std::string account;       ///< account to sign in with on `server`
    std::string passwordFile;  ///< the file whose first line is that account's password
    std::string invite;        ///< online: invite this player to a match of `level`
    bool accept = false;       ///< online: accept the first invitation to a match
    /// online, headless: rematches to play after the first match (the inviter asks, the
    /// other accepts), then leave; without it the run ends with the first match.
    std::optional<int> rematches;
    /// online: the coins each side puts up, the match opened and paid by the referee; the
    /// game checks it is one of the referee's stakes. Without it the match is direct.
    std::optional<int> stake;
};

/// Parses argv. On a wrong flag or value it prints what is wrong to standard error and
/// returns nullopt with `exitCode` 2; `--help` prints the usage and gives exit code 0.
std::optional<LaunchOptions> parseCommandLine(int argc, const char* const* argv, int& exitCode);

}  // namespace engine
