#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/GameSdkQuarn.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/frontend_support.h"
#include "game/rules_match.h"
#include "game/rules_shots.h"
#include "localization/Languages.h"
#include "localization/Localization.h"
#include "localization/tableText.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/StaticStrings.h"

using namespace engine;
using frontend_support::click;
using frontend_support::find;
using rules::Match;
using testing_support::Harness;

namespace {

/// What a player saw: where first, the label, and the text.
struct Seen {
    std::string where;
    std::string label;
    std::string text;
};
using Walk = std::vector<Seen>;

/// Notes `text` on `label` unless that label has shown it before.
void note(Walk& seen, const std::string& where, const std::string& label, const std::string& text) {
    for (const Seen& s : seen)
        if (s.label == label && s.text == text) return;
    seen.push_back({where, label, text});
}

/// Every label on screen now: the texts of active, enabled text components.
void collect(const Runtime& rt, const std::string& where, Walk& seen) {
    for (const auto& object : rt.objects()) {
        if (!object->activeInHierarchy()) continue;
        if (const Text* text = object->GetComponent<Text>())
            if (text->enabled() && !text->text.empty()) note(seen, where, object->name, text->text);
    }
}

/// Every message the match's bubble began to show.
void collectBubble(const Match& m, const std::string& where, Walk& seen) {
    for (const auto& shown : m.shown()) note(seen, where, "BubbleText", shown.text);
}

/// The next code point of UTF-8 `text` at `i`, which moves past it.
char32_t nextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t at) { return at < text.size() ? (unsigned char)text[at] : 0u; };
    const unsigned lead = byte(i);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    i += length;
    return cp;
}

/// A letter or a character of a script: anything a player reads as a word in a language.
bool isWordCharacter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool symbol = (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 ||
                        (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
                        (c >= 0xFF00 && c <= 0xFF20);
    return !symbol;
}

/// Numbers and symbols belong to no language.
bool languageFree(const std::string& text) {
    for (size_t i = 0; i < text.size();)
        if (isWordCharacter(nextCodePoint(text, i))) return false;
    return true;
}

/// `text` is the table `value`, where a "{0}" in the value stands for a number.
bool matches(const std::string& text, const std::string& value) {
    const size_t hole = value.find("{0}");
    if (hole == std::string::npos) return text == value;
    const std::string before = value.substr(0, hole);
    const std::string after = value.substr(hole + 3);
    if (text.size() < before.size() + after.size()) return false;
    if (text.compare(0, before.size(), before) != 0) return false;
    if (text.compare(text.size() - after.size(), after.size(), after) != 0) return false;
    const std::string number =
        text.substr(before.size(), text.size() - before.size() - after.size());
    return !number.empty() && languageFree(number);
}

/// The close mark of the simulated ads is a glyph, not a word.
constexpr const char* kCloseMark = "X";

class LocalizationShownText : public testing::TestWithParam<std::tuple<std::string, std::string>> {
protected:
    void SetUp() override {
        Harness game;  // the run state and the table are reached through a running game
        frontend_support::resetRunState();
        const std::string& language = std::get<0>(GetParam());
        Localization::setLanguage(language);
        Languages::isInitLanguages = true;  // the device's language plays no part here
        const std::optional<std::string> table = Resources::LoadText("Localization/" + language);
        ASSERT_TRUE(table) << language;
        for (auto& [key, value] : tableText::parse(*table).entries) values.emplace(key, value);
    }
    void TearDown() override {
        Harness game;
        Platform::setActivity(nullptr);
        frontend_support::resetRunState();
    }

    /// The texts of `walk` that the chosen table does not hold.
    std::vector<std::string> foreign(const Walk& walk) const {
        std::vector<std::string> out;
        for (const Seen& s : walk) {
            if (languageFree(s.text) || s.text == kCloseMark) continue;
            bool found = false;
            for (const auto& [key, value] : values) found = found || matches(s.text, value);
            if (!found) out.push_back(s.where + " (" + s.label + "): \"" + s.text + "\"");
        }
        return out;
    }

    /// Whether `walk` showed the table's text for `key`, so that it reached its place.
    bool showed(const Walk& walk, const std::string& key) const {
        const auto entry = values.find(key);
        if (entry == values.end()) return false;
        for (const Seen& s : walk)
            if (matches(s.text, entry->second)) return true;
        return false;
    }

    std::map<std::string, std::string> values;  ///< the chosen table
};

/// The menu scene as a returning player goes through it, its windows, the simulated ads it
/// asks for and the exit toast of the back key.
Walk frontEnd() {
    Harness h;
    Walk seen;
    PlayerPrefs::SetInt("firsttime", 1);
    frontend_support::registerGameIn("default");  // the stand-in host shows the ads
    h.loadScene("Loading");
    h.step();
    collect(h.rt(), "loading", seen);
    h.runFor(3.1f);
    h.step();
    collect(h.rt(), "menu", seen);

    click(h, "MoreGamesButton");
    h.runFor(0.3f);
    collect(h.rt(), "more games", seen);
    click(h, "MoreGamesButton");

    click(h, "PlayButton");
    h.step();
    collect(h.rt(), "level map", seen);
    click(h, "BackButton");

    click(h, "CueShopButton");
    h.step();
    collect(h.rt(), "shop", seen);
    click(h, find(find("Cue2"), "Select"));
    collect(h.rt(), "shop, a cue chosen", seen);
    click(h, find(find("Cue1"), "Buy"));
    collect(h.rt(), "not enough coins", seen);
    click(h, "GetCoinsButton");
    collect(h.rt(), "free coins", seen);
    click(h, "WatchVideoButton");
    h.runFor(1.f);
    collect(h.rt(), "rewarded video", seen);
    click(h, "videoCloseBtn");
    click(h, "CloseButton");
    click(h, "BackButton");

    click(h, "SettingsButton");
    collect(h.rt(), "settings", seen);
    click(h, "CloseButton");

    GameSdkQuarn::instance().showBanner();
    GameSdkQuarn::instance().showInterstitial(0);
    h.step();
    collect(h.rt(), "interstitial", seen);
    click(h, "adsCloseBtn");

    h.back();
    h.step();
    collect(h.rt(), "exit toast", seen);
    return seen;
}

/// A level: the match screen, the pause panel and back.
Walk levelAndPause() {
    Match m({.level = 4, .lives = 5});
    Walk seen;
    m.run(0.5f);
    collect(m.h.rt(), "level 4", seen);
    click(m.h, "PauseButton");
    m.run(0.5f);
    collect(m.h.rt(), "pause", seen);
    click(m.h, "Resume");
    m.run(7.f);
    collectBubble(m, "level 4", seen);
    return seen;
}

/// A foul staged on table 1 and the bubble's messages after it.
Walk foul(rules::Shot (*stage)(Match&), bool isBreak, int lives = 5) {
    Match m({.level = 1, .lives = lives});
    Walk seen;
    const rules::Shot shot = stage(m);
    GameManager::Instance().ballsStriked = !isBreak;
    m.waitForQuietBubble();
    m.playShot(shot.target, shot.strength);
    m.run(7.f);
    collectBubble(m, "after the shot", seen);
    collect(m.h.rt(), "after the shot", seen);
    return seen;
}

Walk levelComplete() {
    Match m({.level = 1, .lives = 5});
    Walk seen;
    const rules::Shot shot = rules::straightPot(m);
    GlobalGameHandler::ballNumber = int(m.objectBalls().size()) - 1;  // the last ball left
    m.playShot(shot.target, shot.strength);
    m.run(5.5f);
    collect(m.h.rt(), "level complete", seen);
    return seen;
}

/// The first-run game on the tutorial table: each touch brings the next hint.
Walk firstRun() {
    Match m({.firstRun = true});
    Walk seen;
    m.run(0.2f);
    collect(m.h.rt(), "first-run hint 1", seen);
    const Vec2 table = m.h.toScreen(m.cueBall().transform().position()) + Vec2{200, 0};
    for (int touch = 0; touch < 2; ++touch) {
        m.h.press(table);
        m.run(0.1f);
        m.h.release(table);
        m.run(0.2f);
        collect(m.h.rt(), "first-run hint " + std::to_string(touch + 2), seen);
    }
    return seen;
}

/// A walk and the table keys whose texts it must have shown on its way.
struct WalkCase {
    std::string name;
    std::function<Walk()> walk;
    std::vector<std::string> reached;
};

const std::vector<WalkCase>& walks() {
    const std::string turn = StaticStrings::offlineModePlayer2Name + " turn";
    static const std::vector<WalkCase> all = {
        {"FrontEnd",
         frontEnd,
         {"Play", "SelectLevel", "CueShopTitle", "Selected", "Select", "NotEnoughCoins",
          "FreeCoinsTitle", "AdVideo", "AdVideoCountdown", "SettingsTitle", "AdInterstitial",
          "ExitGame"}},
        {"LevelAndPause",
         levelAndPause,
         {StaticStrings::offlineModePlayer1Name, "Practice", "Paused",
          StaticStrings::youAreBreaking}},
        {"InvalidBreak",
         [] { return foul(rules::plainMiss, true); },
         {StaticStrings::invalidStrike, turn}},
        {"NoContact",
         [] { return foul(rules::noContact, false); },
         {StaticStrings::faultCueBallDidntStrike, turn}},
        {"NoCushion",
         [] { return foul(rules::touchOnly, false); },
         {StaticStrings::invalidShotNoBandContact, turn}},
        {"Scratch",
         [] { return foul(rules::scratchAfterContact, false); },
         {StaticStrings::potedCueBall, turn}},
        {"LevelFailed",
         [] { return foul(rules::noContact, false, 1); },
         {"LevelFailed", "LevelFailedText"}},
        {"LevelComplete", levelComplete, {"LevelComplete", "LevelNumber"}},
        {"FirstRun", firstRun, {"HintAim", "HintPower"}},
    };
    return all;
}

TEST_P(LocalizationShownText, EveryShownTextIsFromTheChosenTable) {
    for (const WalkCase& c : walks()) {
        if (c.name != std::get<1>(GetParam())) continue;
        const Walk seen = c.walk();
        for (const std::string& key : c.reached)
            EXPECT_TRUE(showed(seen, key)) << "the walk never showed the text of " << key;
        const std::vector<std::string> wrong = foreign(seen);
        std::string list;
        for (const std::string& w : wrong) list += "\n  " + w;
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << seen.size()
                                   << " texts shown are not in the table:" << list;
    }
}

std::vector<std::string> walkNames() {
    std::vector<std::string> names;
    for (const WalkCase& c : walks()) names.push_back(c.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Walks, LocalizationShownText,
                         testing::Combine(testing::Values("DefaultLanguage", "ChineseSimplified"),
                                          testing::ValuesIn(walkNames())),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" + std::get<1>(info.param);
                         });

}  // namespace
