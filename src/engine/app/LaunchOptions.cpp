#include "engine/app/LaunchOptions.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace engine {

std::optional<LaunchOptions> parseCommandLine(int argc, const char* const* argv, int& exitCode) {
    LaunchOptions o;
    std::string size;
    CLI::App app{"Cushion, a pool game", "cushion"};
    app.add_flag("--headless", o.headless, "run without a window");
    app.add_option("--prefs", o.prefsPath, "saved-progress file (default: the user data folder)");
    app.add_option("--lang", o.language, "force the language")
        ->check(CLI::IsMember({"default", "zh"}));
    app.add_option("--size", size, "screen size WxH (default 1280x720)");
    app.add_option("--seconds", o.seconds, "game seconds to run, then exit")
        ->check(CLI::PositiveNumber);
    app.add_option("--frames", o.frames, "frames to run, then exit")->check(CLI::PositiveNumber);
    app.add_option("--screenshot", o.screenshot, "render offscreen and write a PNG at the end");
    app.add_option("--seed", o.seed, "random seed");
    app.add_option("--scene", o.scene, "start in this scene");
    app.add_option("--level", o.level, "start the game scene on this level")
        ->check(CLI::Range(1, 19));
    app.add_option("--input", o.inputFile, "replay pointer and key events from a file")
        ->check(CLI::ExistingFile);
    app.add_flag("--fps", o.fps, "show the frame rate");
    app.add_flag("--no-ads", o.noAds, "no simulated ads on the desktop");
    try {
        app.parse(argc, argv);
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
