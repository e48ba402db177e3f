/*
 * Checks that a screen of the game shows identical pixels whether its pictures are painted with no
 * usable cache, painted into an empty cache, or read back from a filled one. Each case works in
 * its own temporary folder and points XDG_CACHE_HOME into it, putting the variable back
 * afterwards. The order of the runs matters: the last one relies on the files the one before it
 * left. Screens are compared as decoded pixels, the cache by file names and write times.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "helpers/GameRun.h"

namespace {

namespace fs = std::filesystem;
using testing_support::runGame;

/// The pixels of a PNG, 0xAABBGGRR; empty when it cannot be read.
std::vector<std::uint32_t> pixelsOf(const fs::path& png, int& width) {
    std::vector<std::uint32_t> pixels;
    SDL_Surface* read = IMG_Load(png.c_str());
    if (!read) return pixels;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(read);
    if (!rgba) return pixels;
    width = rgba->w;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, which counts bytes and may include padding past the last
        // pixel, so the surface can't be copied as one block.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const char*>(rgba->pixels) + ptrdiff_t(y) * rgba->pitch);
        pixels.insert(pixels.end(), row, row + rgba->w);
    }
    SDL_FreeSurface(rgba);
    return pixels;
}

int differingPixels(const fs::path& a, const fs::path& b) {
    int widthA = 0, widthB = 0;
    const auto pa = pixelsOf(a, widthA), pb = pixelsOf(b, widthB);
    // Returns -1 when the pictures can't be compared, so a failed load never passes as 0
    // differences: two unreadable files would both be empty and look equal. Widths are checked as
    // well because 640x360 and 360x640 hold the same number of pixels.
    if (pa.empty() || pa.size() != pb.size() || widthA != widthB) return -1;
    int differ = 0;
    for (size_t i = 0; i < pa.size(); ++i) differ += pa[i] != pb[i];
    return differ;
}

/// When each kept picture was last written, by file name.
std::map<std::string, fs::file_time_type> writeTimes(const fs::path& folder) {
    std::map<std::string, fs::file_time_type> times;
    std::error_code error;
    // With an error code passed in, a missing folder gives an empty map instead of an exception,
    // and the size check in the test then reports it.
    for (const auto& entry : fs::directory_iterator(folder, error))
        times[entry.path().filename().string()] = entry.last_write_time();
    return times;
}

/// The game's launch arguments for one screen, the screenshot's path added at the end.
struct Screen {
    const char* name;
    const char* args;
};

class PictureCacheScreens : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("cushion-cache-screens-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(home_);
        fs::create_directories(home_);
        const char* old = std::getenv("XDG_CACHE_HOME");
        if (old) oldCache_ = old;
        // Kept apart from the value, because a variable set to an empty string must be restored as
        // such and not unset.
        hadCache_ = old != nullptr;
    }
    void TearDown() override {
        if (hadCache_)
            setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        fs::remove_all(home_);
    }

    /// Runs the game with its per-user cache under `cacheHome` and returns what it logged.
    std::string screenshot(const fs::path& cacheHome, const std::string& png) {
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        // Size, seed and arguments are the same for each run of a case, so the cache folder is the
        // only input meant to differ between screenshots.
        const auto run =
            runGame(std::string(GetParam().args) + " --size 640x360 --no-ads --seed 3 --prefs " +
                    (home_ / "prefs.json").string() + " --screenshot " + (home_ / png).string());
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output;
    }

    fs::path home_;
    std::string oldCache_;
    bool hadCache_ = false;
};

TEST_P(PictureCacheScreens, ShowTheSamePixelsPaintedReadBackOrWithNoCacheToWrite) {
    // A file where the cache folder would be: the game cannot keep pictures, and says so.
    std::ofstream(home_ / "blocked") << "not a folder";
    const std::string blocked = screenshot(home_ / "blocked", "uncached.png");
    EXPECT_NE(blocked.find("picture cache: cannot write"), std::string::npos) << blocked;

    const fs::path cache = home_ / "cache";
    const fs::path pictures = cache / "cushion" / "pictures";
    const std::string cold = screenshot(cache, "cold.png");
    EXPECT_EQ(cold.find("picture cache:"), std::string::npos) << cold;
    const auto written = writeTimes(pictures);
    EXPECT_GE(written.size(), 3u) << "the pictures this screen painted are kept";

    const std::string warm = screenshot(cache, "warm.png");
    EXPECT_EQ(warm.find("picture cache:"), std::string::npos) << warm;
    // Equal maps mean the same names with the same times: a picture written again would carry a
    // newer time, and an extra one would add a key.
    EXPECT_EQ(writeTimes(pictures), written) << "every picture read back, none painted again";

    EXPECT_EQ(differingPixels(home_ / "uncached.png", home_ / "cold.png"), 0);
    EXPECT_EQ(differingPixels(home_ / "uncached.png", home_ / "warm.png"), 0);
}

INSTANTIATE_TEST_SUITE_P(Launch, PictureCacheScreens,
                         ::testing::Values(Screen{"Level1", "--level 1 --frames 2"},
                                           Screen{"Loading", "--frames 2"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
