#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/codec.h"
#include "match_support.h"

// The end of an online match between two game processes: the saved progress it leaves
// alone, the rematch both players ask for, and one side leaving.

namespace {

using testing_support::GameRun;
using testing_support::runGame;

/// One match of a run, as the run printed it.
struct Played {
    std::string outcome;
    long shots = 0;
    bool breaking = false;  ///< this side broke
};

/// Every match a run played, in order.
std::vector<Played> matchesOf(const GameRun& run) {
    static const std::regex start(
        "online match: level [0-9]+ against [^,]+, (breaking|the "
        "opponent breaks)");
    static const std::regex end("online match [0-9]+ (won|lost|unfinished) shots ([0-9]+)");
    std::vector<Played> matches;
    for (std::sregex_iterator i(run.output.begin(), run.output.end(), start), e; i != e; ++i)
        matches.push_back({"", 0, (*i)[1] == "breaking"});
    std::size_t n = 0;
    for (std::sregex_iterator i(run.output.begin(), run.output.end(), end), e; i != e; ++i, ++n)
        if (n < matches.size()) {
            matches[n].outcome = (*i)[1];
            matches[n].shots = std::stol((*i)[2]);
        }
    return matches;
}

/// With CUSHION_SCREENSHOTS set to a folder, `side` writes its winner screen there as it
/// answers, at 1280x720, in Chinese when CUSHION_SCREENSHOTS_LANG is "zh".
std::string screenshotFlags(const std::string& side) {
    const char* folder = std::getenv("CUSHION_SCREENSHOTS");
    if (!folder) return "";
    const char* lang = std::getenv("CUSHION_SCREENSHOTS_LANG");
    const bool zh = lang && std::string(lang) == "zh";
    return std::string(" --size 1280x720") + (zh ? " --lang zh" : "") + " --screenshot " + folder +
           "/rematch_" + side + (zh ? "_zh" : "_en") + ".png";
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class MatchEnd : public match_test::MatchSuite {
protected:
    /// Soft shots away from the rack pot nothing and each costs a life, so every match on
    /// level 19 ends when its lives are out; enough for two matches.
    std::string shots(const std::string& name) {
        std::string lines;
        for (int i = 0; i < 16; ++i) lines += "shot " + std::to_string(170 + 2 * i) + " 4 0\n";
        return " --input " + file(name + "-shots", lines);
    }
    /// Runs both at once; the inviter invites the account made last.
    std::pair<GameRun, GameRun> play(const std::string& inviter, const std::string& accepter) {
        auto host = std::async(std::launch::async, [=] { return runGame(inviter); });
        auto guest = std::async(std::launch::async, [=] { return runGame(accepter); });
        return {host.get(), guest.get()};
    }
};

TEST_F(MatchEnd, ARackClearedOnlineLeavesTheSavedProgressAlone) {
    // Level 19 is each player's newest open level, so offline its end would unlock the next
    // and pay for it.
    const std::string seeded =
        engine::encodePrefs({{"Levels", 19}, {"Coins", 500}, {"firsttime", 1}});
    const std::string hostPrefs = file("host-progress.json", seeded);
    const std::string guestPrefs = file("guest-progress.json", seeded);
    const std::string guest =
        player("guest") + " --accept --autoplay expert --seed 2 --prefs " + guestPrefs;
    const std::string invited = names_.back();
    const std::string host = player("host") + " --invite " + invited +
                             " --level 19 --autoplay expert --seed 1 --prefs " + hostPrefs;
    const auto [h, g] = play(host, guest);
    for (const auto& [run, prefs] : {std::pair{&h, hostPrefs}, std::pair{&g, guestPrefs}}) {
        EXPECT_EQ(count(run->output, "level succesflag"), 1) << "the rack was cleared";
        const auto matches = matchesOf(*run);
        ASSERT_EQ(matches.size(), 1u) << run->output.substr(run->output.size() - 3000);
        EXPECT_NE(matches[0].outcome, "unfinished");
        std::ifstream in(prefs, std::ios::binary);
        std::stringstream saved;
        saved << in.rdbuf();
        const engine::DecodedPrefs read = engine::decodePrefs(saved.str());
        EXPECT_TRUE(read.whole()) << read.sealBroken;
        EXPECT_EQ(std::get<int>(read.values.at("Levels")), 19) << "no level unlocked";
        EXPECT_EQ(std::get<int>(read.values.at("Coins")), 500) << "nothing paid";
        EXPECT_EQ(read.values.count("victory"), 0u);
    }
}

TEST_F(MatchEnd, BothAskForARematchAndItStartsWithTheOtherSideBreaking) {
    const std::string guest = player("guest") + " --accept --rematch 1 --prefs " +
                              file("guest.json") + shots("guest") + screenshotFlags("offered");
    const std::string invited = names_.back();
    const std::string host = player("host") + " --invite " + invited +
                             " --level 19 --rematch 1 --prefs " + file("host.json") +
                             shots("host") + screenshotFlags("asked");
    const auto [h, g] = play(host, guest);
    const auto hostMatches = matchesOf(h), guestMatches = matchesOf(g);
    ASSERT_EQ(hostMatches.size(), 2u) << h.output.substr(h.output.size() - 4000);
    ASSERT_EQ(guestMatches.size(), 2u) << g.output.substr(g.output.size() - 4000);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(g.status, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(hostMatches[i].shots, guestMatches[i].shots) << "match " << i + 1;
        EXPECT_GT(hostMatches[i].shots, 0);
        EXPECT_EQ(std::set<std::string>({hostMatches[i].outcome, guestMatches[i].outcome}),
                  std::set<std::string>({"won", "lost"}))
            << "match " << i + 1;
    }
    // The inviter broke the first match; the rematch is the other side's break, on both.
    EXPECT_TRUE(hostMatches[0].breaking && !guestMatches[0].breaking);
    EXPECT_TRUE(!hostMatches[1].breaking && guestMatches[1].breaking);
    // Its shots go on from the first match's: the first is the guest's, struck there and
    // replayed on the inviter's table.
    const long first = hostMatches[0].shots + 1;
    const match_test::Side hs(h), gs(g);
    EXPECT_EQ(gs.sent.count(first), 1u) << g.output.substr(g.output.size() - 4000);
    EXPECT_EQ(hs.played.count(first), 1u);
    EXPECT_EQ(hs.sent.count(first), 0u);
    EXPECT_EQ(long(hs.sent.size() + gs.sent.size()), hostMatches[0].shots + hostMatches[1].shots);
    EXPECT_EQ(hs.sent, gs.played);
    EXPECT_EQ(gs.sent, hs.played);
    EXPECT_EQ(count(h.output, "online: rematch agreed with"), 1);
    EXPECT_EQ(count(g.output, "online: rematch agreed with"), 1);
    // With no rematch left after the second, the first to leave tells the other.
    EXPECT_GE(count(h.output + g.output, "online: left the match with"), 1);
    EXPECT_EQ(count(h.output + g.output, "ignored"), 0);
}

TEST_F(MatchEnd, OneSideLeavingEndsItOnBoth) {
    const std::string guest =
        player("guest") + " --accept --rematch 0 --prefs " + file("guest.json") + shots("guest");
    const std::string invited = names_.back();
    const std::string host = player("host") + " --invite " + invited +
                             " --level 19 --rematch 1 --prefs " + file("host.json") + shots("host");
    const auto [h, g] = play(host, guest);
    EXPECT_EQ(matchesOf(h).size(), 1u) << h.output.substr(h.output.size() - 4000);
    EXPECT_EQ(matchesOf(g).size(), 1u) << g.output.substr(g.output.size() - 4000);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(count(g.output, "online: left the match with " + names_.back()), 1);
    EXPECT_EQ(count(h.output, "online: " + invited + "@" + server_->domain() + " left"), 1)
        << h.output.substr(h.output.size() - 4000);
    EXPECT_EQ(count(h.output + g.output, "online: rematch agreed"), 0);
    EXPECT_EQ(count(h.output, "within 30 s; leaving"), 0) << "it heard the leave, not a lapse";
}

}  // namespace
