#include "engine/app/LaunchOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace engine {

namespace {

/// Accepts a finite number above `above` and up to `most`. Anything else, nan and inf and
/// numbers too large for a double included, gets `allowed`: short figures, never the
/// limits of a type.
CLI::Validator numberAbove(double above, double most, const std::string& allowed) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, failure] = std::from_chars(text.data(), end, value);
            if (failure != std::errc() || stop != end || !(value > above && value <= most))
                return allowed;
            return {};
        },
        "");
}

/// Refuses a file path whose folder is missing or that names a folder; flags never make
/// folders, so a typing error cannot scatter them over the disk.
std::string folderProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (fs::is_directory(path, ignored)) return path + " is a folder, not a file";
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ignored)) return "there is no folder " + folder.string();
    return {};
}

/// A screenshot is written at the end of the run, so its path is tried now: opening the
/// file is the only test that holds for every user and file system. A file made by the
/// try is removed again.
std::string unwritableFile(const std::string& path) {
    if (std::string problem = folderProblem(path); !problem.empty()) return problem;
    std::error_code ignored;
    const bool existed = std::filesystem::exists(path, ignored);
    if (!std::ofstream(path, std::ios::app | std::ios::binary)) return "cannot write " + path;
    if (!existed) std::filesystem::remove(path, ignored);
    return {};
}

/// "HOST:PORT", with an optional "@DOMAIN" for the accounts' domain when it is not the host.
std::string serverProblem(const std::string& text) {
    const std::string address = text.substr(0, text.find('@'));
    const std::string domain = text.substr(address.size());
    const auto colon = address.rfind(':');
    const auto fine = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '@';
    };
    int port = 0;
    bool portOk = false;
    if (colon != std::string::npos) {
        const char* end = address.data() + address.size();
        const auto [stop, failure] = std::from_chars(address.data() + colon + 1, end, port);
        portOk = failure == std::errc() && stop == end && port >= 1 && port <= 65535;
    }
    const std::string host = colon == std::string::npos ? "" : address.substr(0, colon);
    if (host.empty() || !portOk || !std::all_of(host.begin(), host.end(), fine) ||
        !std::all_of(domain.begin(), domain.end(), fine))
        return "must look like HOST:PORT (a port from 1 to 65535), e.g. 127.0.0.1:5222";
    return {};
}

/// A password file is read at sign-in; here it must be a readable file of one short line.
/// Its contents are never shown.
std::string passwordFileProblem(const std::string& path) {
    constexpr std::uintmax_t kMostBytes = 1024;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return "there is no file " + path;
    if (std::filesystem::file_size(path, error) > kMostBytes || error)
        return path + " is larger than 1024 bytes: not a password file";
    if (!std::ifstream(path)) return "cannot read " + path;
    return {};
}

}  // namespace

std::optional<LaunchOptions> parseCommandLine(int argc, const char* const* argv, int& exitCode) {
    // A day of game time, in seconds or in 1/60 s frames, is past any test or demo; beyond
    // it a headless run is better left without a limit.
    constexpr double kMostSeconds = 86400;
    constexpr double kMostFrames = kMostSeconds * 60;
    LaunchOptions o;
    std::string size;
    CLI::App app{"Cushion, a pool game", "cushion"};
    app.add_flag("--headless", o.headless, "run without a window");
    app.add_option("--prefs", o.prefsPath, "saved-progress file (default: the user data folder)")
        ->check(CLI::Validator(folderProblem, "FILE"));
    app.add_option("--lang", o.language, "force the language")
        ->check(CLI::IsMember({"default", "zh"}));
    app.add_option("--size", size, "screen size WxH (default 1280x720)");
    app.add_option("--seconds", o.seconds, "game seconds to run, then exit")
        ->check(
            numberAbove(0, kMostSeconds, "must be game seconds above 0, at most 86400 (a day)"));
    app.add_option("--frames", o.frames, "frames to run, then exit")
        ->check(numberAbove(0, kMostFrames, "must be a whole number of frames from 1 to 5184000"));
    app.add_option("--screenshot", o.screenshot, "render offscreen and write a PNG at the end")
        ->check(CLI::Validator(unwritableFile, "FILE"));
    app.add_option("--seed", o.seed, "random seed");
    app.add_option("--scene", o.scene, "start in this scene");
    app.add_option("--level", o.level, "start the game scene on this level")
        ->check(CLI::Range(1, 19));
    app.add_option("--input", o.inputFile,
                   "replay pointer and key events from a file; in an online match, the shots "
                   "of this side, one a line: shot ANGLE_DEGREES STRENGTH [SPIN]")
        ->check(CLI::ExistingFile);
    app.add_flag("--fps", o.fps, "show the frame rate");
    app.add_flag("--no-ads", o.noAds, "no simulated ads on the desktop");
    // The game checks the preset's name: the host knows no skills.
    auto* headless = app.get_option("--headless");
    auto* autoplay =
        app.add_option("--autoplay", o.autoplay,
                       "play the --level headless with the autoplayer at this skill, print the "
                       "result; in an online match, this side's shots")
            ->needs(headless);
    auto* server = app.add_option("--server", o.server, "sign in to the online server HOST:PORT")
                       ->check(CLI::Validator(serverProblem, "HOST:PORT"));
    app.add_option("--account", o.account, "online account NAME (or NAME@DOMAIN)")->needs(server);
    app.add_option("--password-file", o.passwordFile, "file holding the account's password")
        ->check(CLI::Validator(passwordFileProblem, "FILE"))
        ->needs(server);
    auto* invite = app.add_option("--invite", o.invite,
                                  "online: invite NAME (or NAME@DOMAIN) to a match of --level "
                                  "(default 1), which this side breaks; prints \"online match "
                                  "LEVEL won|lost|unfinished shots S\" at its end")
                       ->needs(server);
    app.add_flag("--accept", o.accept, "online: accept the first invitation to a match")
        ->needs(server)
        ->excludes(invite);
    app.add_option("--rematch", o.rematches,
                   "online, headless: play N rematches after the match (the inviter asks, the "
                   "other side accepts), then leave; 0 leaves at once")
        ->check(CLI::Range(0, 100))
        ->needs(headless);
    // The game checks the stake: the host knows no referee.
    app.add_option("--stake", o.stake,
                   "online: play for S coins a side, the match opened and paid by the referee; "
                   "the result line then ends \"match ID payout P coins C\"")
        ->needs(server);
    try {
        app.parse(argc, argv);
        if (!o.server.empty() && (o.account.empty() || o.passwordFile.empty()))
            throw CLI::ValidationError("--server", "needs --account NAME and --password-file F");
        // An online match plays the level agreed with the other player.
        if (!o.autoplay.empty() && !o.level && o.invite.empty() && !o.accept)
            throw CLI::ValidationError(autoplay->get_name(), "needs --level L");
        // Only an online match's autoplayer makes no copies of the process, so only its
        // progress may go to a file.
        if (!o.autoplay.empty() && !o.prefsPath.empty() && o.invite.empty() && !o.accept)
            throw CLI::ValidationError(autoplay->get_name(),
                                       "keeps its progress in memory: no --prefs");
        if (o.rematches && o.invite.empty() && !o.accept)
            throw CLI::ValidationError("--rematch", "needs --invite NAME or --accept");
        if (o.stake && o.invite.empty() && !o.accept)
            throw CLI::ValidationError("--stake", "needs --invite NAME or --accept");
        if (o.accept && o.level)
            throw CLI::ValidationError("--accept", "plays the inviter's level: no --level");
        if (!size.empty()) {
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(size.c_str(), "%5dx%5d%c", &w, &h, &tail) != 2)
                throw CLI::ValidationError("--size", "must look like 1280x720, not " + size);
            o.width = w;
            o.height = h;
            if (o.width < 160 || o.height < 120 || o.width > 8192 || o.height > 8192)
                throw CLI::ValidationError("--size", "must be between 160x120 and 8192x8192");
        }
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e);
        if (e.get_exit_code() != 0) exitCode = 2;
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

}  // namespace engine
