#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/App.h"
#include "helpers/Harness.h"

namespace {

using namespace engine;
using testing_support::Harness;

constexpr const char* kNotice = "runs until stopped";

/// Runs a headless game on a scene that asks to quit at once; returns what went to stderr.
std::string headlessRun(const LaunchOptions& options) {
    Harness h;
    h.rt().registerScene("Quits", [] { Runtime::current().requestQuit(); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(runApp(h.rt(), options, "Quits", nullptr), 0);
    return testing::internal::GetCapturedStderr();
}

TEST(AppHeadless, SaysOnceAtStartWhenNothingWillEndTheRun) {
    LaunchOptions endless;
    endless.headless = true;
    const std::string said = headlessRun(endless);
    const auto at = said.find(kNotice);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(kNotice, at + 1), std::string::npos) << said;

    // A replayed script ends before the run does, so it is no limit.
    const auto script = std::filesystem::temp_directory_path() /
                        ("cushion-headless-" + std::to_string(::getpid()) + ".input");
    std::ofstream(script) << "0 back\n";
    LaunchOptions scripted = endless;
    scripted.inputFile = script.string();
    EXPECT_NE(headlessRun(scripted).find(kNotice), std::string::npos);
    std::filesystem::remove(script);

    LaunchOptions bySeconds = endless;
    bySeconds.seconds = 5;
    LaunchOptions byFrames = endless;
    byFrames.frames = 10;
    for (const LaunchOptions& limited : {bySeconds, byFrames})
        EXPECT_EQ(headlessRun(limited).find(kNotice), std::string::npos);
}

}  // namespace
