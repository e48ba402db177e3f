/*
 * Follows a language from the device to the screen: the system language picks a table name, the
 * first lookup loads that table, and Localize components copy its values into labels and pictures.
 * The choice is made once and kept in static state, so a test must set the system language, and
 * any table of its own, before its first lookup. The fixture clears that state around each test.
 * The last test reads the real tables and checks them against each other and against the scenes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/frontend_support.h"
#include "localization/Languages.h"
#include "localization/Localization.h"
#include "localization/Localize.h"
#include "localization/deviceLanguage.h"
#include "localization/tableText.h"

using namespace engine;
using testing_support::Harness;

namespace {

// GoogleTest builds a new fixture object for each test, so `h` exists before SetUp() and until
// after TearDown(), and both resets run with a live runtime. TearDown() also points Resources back
// at the real folder, because useTable() changes it for the whole process.
class LocalizationLanguage : public ::testing::Test {
protected:
    void SetUp() override { frontend_support::resetRunState(); }
    void TearDown() override {
        Resources::setFolder(CUSHION_RESOURCES_DIR);
        frontend_support::resetRunState();
    }

    /// A resources folder of our own holding one table.
    void useTable(const std::string& language, const std::string& text) {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Within one process the folder is reused and a table of the same name is overwritten.
        folder = std::filesystem::temp_directory_path() /
                 ("cushion-localization-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "Localization");
        // Binary mode writes the bytes as given, carriage returns and invalid UTF-8 included. The
        // temporary stream closes at the end of this statement, so the file is complete before the
        // folder is switched.
        std::ofstream(folder / "Localization" / (language + ".txt"), std::ios::binary) << text;
        Resources::setFolder(folder);
    }

    Harness h;
    std::filesystem::path folder;
};

TEST_F(LocalizationLanguage, TheDeviceLanguagePicksTheTable) {
    // All three Chinese names share the one Chinese table. Any other name tried here, the empty
    // one included, falls back to DefaultLanguage.
    const struct {
        const char* device;
        const char* table;
    } cases[] = {{"ChineseSimplified", "ChineseSimplified"},
                 {"ChineseTraditional", "ChineseSimplified"},
                 {"Chinese", "ChineseSimplified"},
                 {"Japanese", "DefaultLanguage"},
                 {"English", "DefaultLanguage"},
                 {"", "DefaultLanguage"}};
    for (const auto& c : cases) EXPECT_EQ(Languages::languageFor(c.device), c.table) << c.device;
}

// The region does not matter for Chinese: zh_TW gives the same name as zh. An empty locale counts
// as English.
TEST_F(LocalizationLanguage, LocalesAndTheLanguageFlagNameTheDeviceLanguage) {
    EXPECT_EQ(deviceLanguage::fromLocale("zh"), "ChineseSimplified");
    EXPECT_EQ(deviceLanguage::fromLocale("zh_TW"), "ChineseSimplified");
    EXPECT_EQ(deviceLanguage::fromLocale("ja"), "Japanese");
    EXPECT_EQ(deviceLanguage::fromLocale("en"), "English");
    EXPECT_EQ(deviceLanguage::fromLocale(""), "English");
    EXPECT_EQ(deviceLanguage::forOption("zh"), "ChineseSimplified");
    EXPECT_EQ(deviceLanguage::forOption("default"), "English");
}

TEST_F(LocalizationLanguage, TheLanguageIsChosenOnceAtTheFirstLookup) {
    Platform::setSystemLanguage("ChineseTraditional");
    EXPECT_EQ(Localization::Get("ExitGame"), "再按一次返回键退出游戏");
    EXPECT_EQ(Localization::language(), "ChineseSimplified");
    EXPECT_TRUE(h.log().contains("[Languages] Init called."));
    EXPECT_TRUE(h.log().contains("[Languages] Language set to: ChineseSimplified"));
    EXPECT_TRUE(h.log().contains("[Languages] systemLanguage is: ChineseTraditional"));

    // The device now reports English, yet the Chinese text stays. The count of 1 below shows that
    // Init did not run again, which the unchanged text alone would not prove.
    Platform::setSystemLanguage("English");
    EXPECT_EQ(Localization::Get("ExitGame"), "再按一次返回键退出游戏") << "chosen once per process";
    EXPECT_EQ(h.log().count("[Languages] Init called."), 1);
}

TEST_F(LocalizationLanguage, SettingTheLanguageReadsItsTable) {
    Platform::setSystemLanguage("English");
    EXPECT_EQ(Localization::Get("Play"), "PLAY");
    // The lookup above has already used up the once-only device choice, so from here on this call
    // decides the table.
    Localization::setLanguage("ChineseSimplified");
    EXPECT_EQ(Localization::Get("Play"), "开始游戏");
    EXPECT_EQ(Localization::Get(GameObject::Create("any"), "Play"), "开始游戏");
}

TEST_F(LocalizationLanguage, AMissingKeyOrTableShowsTheKey) {
    Platform::setSystemLanguage("English");
    EXPECT_EQ(Localization::Get("NoSuchKey"), "NoSuchKey");
    EXPECT_TRUE(h.log().contains("[Localization] Could not find the key NoSuchKey"));

    // A failed load also drops the table in use: "Play" now comes back as the key itself, not as
    // the earlier "PLAY".
    Localization::setLanguage("Klingon");
    EXPECT_TRUE(h.log().contains("[Localization] Localization not found: Localization/Klingon"));
    EXPECT_FALSE(Localization::localizationLoaded);
    EXPECT_EQ(Localization::Get("Play"), "Play");
    EXPECT_TRUE(h.log().contains("[Localization] Localization hasn't been loaded yet."));
}

TEST_F(LocalizationLanguage, ABrokenTableStillLoadsWhatItCan) {
    // Lines end at the line feed alone, so the values of A and B keep their "\r". The line without
    // a separator is skipped, and the second A only gives a warning. For B the pieces are "b" and
    // "b\r"; they differ by the carriage return, so the second is joined on and not dropped as a
    // repeat. The last line has a key that is not valid UTF-8 and still loads.
    useTable("DefaultLanguage", "A = one\r\nbroken line\r\nA = two\r\nB = b = b\r\n\xff\xfe = ?");
    Platform::setSystemLanguage("English");
    EXPECT_EQ(Localization::Get("A"), "one\r");
    EXPECT_EQ(Localization::Get("B"), "b = b\r") << "the last piece carries the carriage return";
    EXPECT_EQ(Localization::Get("\xff\xfe"), "?");
    EXPECT_TRUE(
        h.log().contains("[Localization] Identical keys (A) found while loading localization"));
    EXPECT_TRUE(h.log().contains("LoadLocalization Load"));
}

TEST_F(LocalizationLanguage, ALabelIsFilledWhenItsObjectIsCreated) {
    Platform::setSystemLanguage("English");
    SceneManager::registerScene("Labels", [] {
        for (const char* key : {"Play", "Missing"}) {
            GameObject& g = GameObject::Create(key);
            g.AddComponent<Text>().text = "before";
            // Key is set only after AddComponent() returns, so the label has to be filled later
            // than that. No step follows loadScene(), so it must happen within the load.
            g.AddComponent<Localize>().Key = key;
        }
    });
    h.loadScene("Labels");
    EXPECT_EQ(GameObject::Find("Play")->GetComponent<Text>()->text, "PLAY");
    EXPECT_EQ(GameObject::Find("Missing")->GetComponent<Text>()->text, "Missing");
    EXPECT_TRUE(h.log().contains("[Localization] Could not find the key Missing"));
}

TEST_F(LocalizationLanguage, APictureComesFromTheTablesFolder) {
    Platform::setSystemLanguage("English");
    const auto flag = Texture::make("flag", 1, 1);
    // The name is the table's FilePath value followed directly by the value of the key:
    // "Localization/Pictures/" plus "flag_en". The slash comes from the table.
    Resources::registerTexture("Localization/Pictures/flag_en", flag);
    useTable("DefaultLanguage", "FilePath = Localization/Pictures/\nFlag = flag_en\n");
    GameObject& g = GameObject::Create("Flag");
    auto& image = g.AddComponent<Image>();
    auto& localize = g.AddComponent<Localize>();
    localize.Key = "Flag";
    // This object is made outside a scene load, so the key is loaded by hand once it is set.
    localize.LoadKey();
    EXPECT_EQ(localize.filePath, "Localization/Pictures/");
    EXPECT_EQ(image.sprite, flag);
}

TEST_F(LocalizationLanguage, BothTablesHoldTheSameKeysAndEveryKeyOfTheScenes) {
    // Reads the table file directly, without the Localization state. No warnings means no key
    // occurs twice. The carriage return check matters because the parser keeps "\r" in a value,
    // and a label would then carry it.
    auto keysOf = [](const std::string& language) {
        std::ifstream in(std::string(CUSHION_RESOURCES_DIR) + "/Localization/" + language + ".txt",
                         std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const tableText::Parsed parsed = tableText::parse(text);
        EXPECT_TRUE(parsed.warnings.empty()) << language;
        std::set<std::string> keys;
        for (const auto& [key, value] : parsed.entries) {
            keys.insert(key);
            EXPECT_EQ(value.find('\r'), std::string::npos) << language << " " << key;
            EXPECT_FALSE(value.empty()) << language << " " << key;
        }
        return keys;
    };
    const std::set<std::string> english = keysOf("DefaultLanguage");
    EXPECT_EQ(english, keysOf("ChineseSimplified"));
    // Two known keys are checked as well, since two empty tables would also compare equal.
    EXPECT_TRUE(english.count("ExitGame"));
    EXPECT_TRUE(english.count("FilePath"));

    // Every label the scenes ask for.
    frontend_support::registerGameIn("default");
    for (const char* scene : {"Loading", "Menu", "GameScene"}) {
        h.loadScene(scene);
        // Goes through the objects without asking whether they are active, so labels in closed
        // windows are checked too.
        for (const auto& o : h.rt().objects()) {
            if (auto* localize = o->GetComponent<Localize>()) {
                EXPECT_TRUE(english.count(localize->Key)) << scene << ": " << localize->Key;
            }
        }
    }
}

}  // namespace
