/*
 * Writes a preferences file holding one chosen value, starts the game on it, and checks the value
 * in memory, the log and the file afterwards. A table supplies the cases, both out of range and in
 * range, and each one gets a newly written file and its own harness. A second key with a valid
 * text goes into every file to show that mending leaves its neighbours alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "frontend_support.h"
#include "helpers/Harness.h"

using engine::PlayerPrefs;
using engine::PrefsStore;
using testing_support::Harness;

namespace {

struct Mend {
    const char* key;
    engine::PrefsValue stored;
    int mended;
    const char* line;  ///< what the log says; nothing when the value is in range
};

// The replacement depends on the key: a bad cue mark falls to 0, not owned, while the bad
// firsttime and victory values here become 1. Both ends of the int range appear, and INT_MAX coins
// are valid.
const Mend kMends[] = {
    {"Levels", -5, 0, R"(prefs: "Levels" held -5, not 0 or more; mended to 0)"},
    {"Levels", 7, 7, nullptr},
    {"Coins", INT_MIN, 0, R"(prefs: "Coins" held -2147483648, not 0 or more; mended to 0)"},
    {"Coins", INT_MAX, INT_MAX, nullptr},
    {"Coins", std::string("777"), 0, R"(prefs: "Coins" held a text, not 0 or more; mended to 0)"},
    {"opencue3", 7, 0, R"(prefs: "opencue3" held 7, not 0 or 1; mended to 0)"},
    {"opencue12", -1, 0, R"(prefs: "opencue12" held -1, not 0 or 1; mended to 0)"},
    {"opencue4", 1, 1, nullptr},
    {"firsttime", 5, 1, R"(prefs: "firsttime" held 5, not 0 or 1; mended to 1)"},
    {"victory", -3, 1, R"(prefs: "victory" held -3, not 0 or 1; mended to 1)"},
    {"opencue", 9, 9, nullptr},  // not a cue's key: left alone
};

TEST(ProgressMend, ValuesOutsideTheirRangeAreMendedWhenTheGameStarts) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("cushion-mend-" + std::to_string(::getpid()) + ".prefs");
    for (const Mend& m : kMends) {
        SCOPED_TRACE(testing::Message() << m.key << " " << (m.line ? m.line : "in range"));
        std::filesystem::remove(path);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the harness opens it.
        std::ofstream(path, std::ios::binary)
            << engine::encodePrefs({{m.key, m.stored}, {"LoggedType", std::string("guest")}});
        {
            engine::Runtime::Config config;
            config.prefsPath = path.string();
            Harness h(config);
            frontend_support::resetRunState();
            // No frame is stepped between this call and the reads below, so the mend must be done
            // by the time it returns.
            frontend_support::registerGameIn("default");
            EXPECT_EQ(PlayerPrefs::GetInt(m.key), m.mended);
            EXPECT_EQ(PlayerPrefs::GetString("LoggedType"), "guest") << "other keys untouched";
            if (m.line) {
                // Comparing the whole list also fails on a second message.
                EXPECT_EQ(h.log().lines(), std::vector<std::string>{m.line});
            } else {
                EXPECT_TRUE(h.log().lines().empty()) << h.log().lines()[0];
            }
        }
        EXPECT_EQ(PrefsStore(path).getInt(m.key), m.mended) << "the mend is saved";
    }
    for (const char* suffix : {"", ".bak", ".lock"})
        std::filesystem::remove(path.string() + suffix);
}

}  // namespace
