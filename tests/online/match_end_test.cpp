/*
 * Runs two game processes against each other and reads their printed output to see how an online
 * match ends and what follows. The helpers turn that output into records of matches played and
 * stakes paid, and play() starts both processes together and returns when both have ended. The
 * guest's account has to be created first, because the host's command line names it in the
 * invitation. The tests then compare the two sides with each other, with the saved preference
 * files and, for stakes, with the referee's own store.
 */
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/codec.h"
#include "match_support.h"
#include "online/OnlineWallet.h"
#include "referee_support.h"

// The end of an online match between two game processes: the saved progress it leaves
// alone, the rematch both players ask for (also for a stake), and one side leaving.

namespace {

using testing_support::GameRun;
using testing_support::runGame;

/// One match of a run, as the run printed it.
struct Played {
    // One of "won", "lost" or "unfinished"; it stays empty when the run printed a start but no
    // matching end.
    std::string outcome;
    long shots = 0;
    bool breaking = false;  ///< this side broke
};

/// Every match a run played, in order.
std::vector<Played> matchesOf(const GameRun& run) {
    // Reads the output twice: start lines create the entries, then end lines fill them in by
    // position. A run with two starts and one end gives two entries, the second with an empty
    // outcome and 0 shots.
    static const std::regex start(
        "online match: level [0-9]+ against [^,]+, (breaking|the "
        "opponent breaks)");
    static const std::regex end("online match [0-9]+ (won|lost|unfinished) shots ([0-9]+)");
    std::vector<Played> matches;
    for (std::sregex_iterator i(run.output.begin(), run.output.end(), start), e; i != e; ++i)
        matches.push_back({"", 0, (*i)[1] == "breaking"});
    std::size_t n = 0;
    // The nth end belongs to the nth start, as a run plays its matches one after another. Ends
    // beyond the number of starts are passed over.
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
    // Without the variable the result is empty and the run's flags stay as they are. With it set
    // to /tmp/s and the side "asked", the picture goes to /tmp/s/rematch_asked_en.png.
    const char* folder = std::getenv("CUSHION_SCREENSHOTS");
    if (!folder) return "";
    const char* lang = std::getenv("CUSHION_SCREENSHOTS_LANG");
    const bool zh = lang && std::string(lang) == "zh";
    return std::string(" --size 1280x720") + (zh ? " --lang zh" : "") + " --screenshot " + folder +
           "/rematch_" + side + (zh ? "_zh" : "_en") + ".png";
}

/// A staked match's result line: the referee's match, what it paid, this side's balance after.
struct PaidLine {
    // The match id is kept as text, since it is only compared with the other side's and used to
    // look up the referee's result.
    std::string outcome, match;
    long long payout = 0, coins = 0;
};

std::vector<PaidLine> paidLinesOf(const GameRun& run) {
    // Needs the match, payout and coins parts, so the result line of a match without a stake is
    // not picked up. "online match 1 won shots 5 match ab-12 payout 1000 coins 1500" becomes won,
    // ab-12, 1000 and 1500.
    static const std::regex line(
        "online match [0-9]+ (won|lost|unfinished) shots [0-9]+ match ([-0-9a-f]+) payout "
        "([0-9]+) coins (-?[0-9]+)");
    std::vector<PaidLine> lines;
    for (std::sregex_iterator i(run.output.begin(), run.output.end(), line), e; i != e; ++i)
        lines.push_back({(*i)[1], (*i)[2], std::stoll((*i)[3]), std::stoll((*i)[4])});
    return lines;
}

// Moves on by one character after a hit, so overlapping hits count as well: "aa" is found twice in
// "aaa".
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
        // Writes 16 lines whose first number runs from 170 to 200 in steps of 2, so no two shots
        // in the file are alike.
        std::string lines;
        for (int i = 0; i < 16; ++i) lines += "shot " + std::to_string(170 + 2 * i) + " 4 0\n";
        return " --input " + file(name + "-shots", lines);
    }
    /// Runs both at once; the inviter invites the account made last.
    std::pair<GameRun, GameRun> play(const std::string& inviter, const std::string& accepter) {
        // The two games need each other to get anywhere, so they must really run side by side.
        // launch::async guarantees a thread for each; a deferred call would run the host to its
        // end before the guest had started. The arguments are copied into the lambdas, and get()
        // waits for the result.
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
    // Both sides start from the same contents, each in a file of its own, because each process
    // saves its own preferences.
    const std::string hostPrefs = file("host-progress.json", seeded);
    const std::string guestPrefs = file("guest-progress.json", seeded);
    const std::string guest =
        player("guest") + " --accept --autoplay expert --seed 2 --prefs " + guestPrefs;
    // player() adds the new account to names_, so the guest's name has to be taken here, before
    // the host's account becomes the last one.
    const std::string invited = names_.back();
    const std::string host = player("host") + " --invite " + invited +
                             " --level 19 --autoplay expert --seed 1 --prefs " + hostPrefs;
    const auto [h, g] = play(host, guest);
    // Pairs each run with the preference file it was given, so both sides go through the same
    // checks.
    for (const auto& [run, prefs] : {std::pair{&h, hostPrefs}, std::pair{&g, guestPrefs}}) {
        // Proves that the run got as far as clearing the rack. Without this the unchanged progress
        // below would prove nothing, since a match broken off early leaves it alone too.
        EXPECT_EQ(count(run->output, "level succesflag"), 1) << "the rack was cleared";
        const auto matches = matchesOf(*run);
        ASSERT_EQ(matches.size(), 1u) << run->output.substr(run->output.size() - 3000);
        EXPECT_NE(matches[0].outcome, "unfinished");
        // Decodes the file the finished process left behind, so the checks concern what was really
        // saved and not what the game showed.
        std::ifstream in(prefs, std::ios::binary);
        std::stringstream saved;
        saved << in.rdbuf();
        const engine::DecodedPrefs read = engine::decodePrefs(saved.str());
        EXPECT_TRUE(read.whole()) << read.sealBroken;
        EXPECT_EQ(std::get<int>(read.values.at("Levels")), 19) << "no level unlocked";
        EXPECT_EQ(std::get<int>(read.values.at("Coins")), 500) << "nothing paid";
        // The seed has no such key, so its presence would mean that the end of the match wrote it.
        EXPECT_EQ(read.values.count("victory"), 0u);
    }
}

// Both sides allow one rematch, so two matches are expected in each output. The scripted shots
// make the games lose lives instead of potting balls, and the second match goes on reading from
// the same list as the first.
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
        // The two processes count shots separately; equal numbers show that both saw the match end
        // at the same shot.
        EXPECT_EQ(hostMatches[i].shots, guestMatches[i].shots) << "match " << i + 1;
        EXPECT_GT(hostMatches[i].shots, 0);
        // Compared as sets because either side may win. Two equal outcomes would shrink to a
        // single element and fail, and so would an unfinished match.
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
    // A shot is sent only by the side that strikes it, so the two counts together must give the
    // shots of both matches, with none sent twice or left out.
    EXPECT_EQ(long(hs.sent.size() + gs.sent.size()), hostMatches[0].shots + hostMatches[1].shots);
    // What one side sent must be exactly what the other replayed, checked in both directions.
    EXPECT_EQ(hs.sent, gs.played);
    EXPECT_EQ(gs.sent, hs.played);
    EXPECT_EQ(count(h.output, "online: rematch agreed with"), 1);
    EXPECT_EQ(count(g.output, "online: rematch agreed with"), 1);
    // With no rematch left after the second, the first to leave tells the other.
    EXPECT_GE(count(h.output + g.output, "online: left the match with"), 1);
    // Neither side may have dropped a message from the other, even around the change from one
    // match to the next.
    EXPECT_EQ(count(h.output + g.output, "ignored"), 0);
}

// The guest allows no rematch while the host would play one, so the guest leaves after the first
// match and the host has to learn of it. Both must still end with status 0.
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
    // By now names_.back() is the host, whose account was made after the guest's; the guest's own
    // name is in invited.
    EXPECT_EQ(count(g.output, "online: left the match with " + names_.back()), 1);
    // The host must name the guest by its full address, exactly once, as the one who left.
    EXPECT_EQ(count(h.output, "online: " + invited + "@" + server_->domain() + " left"), 1)
        << h.output.substr(h.output.size() - 4000);
    EXPECT_EQ(count(h.output + g.output, "online: rematch agreed"), 0);
    EXPECT_EQ(count(h.output, "within 30 s; leaving"), 0) << "it heard the leave, not a lapse";
}

// Follows the same coins through four places: the lines both games print, the balances worked out
// here, the referee's store and the wallets saved in the preferences. They must agree after two
// staked matches.
TEST_F(MatchEnd, AStakedMatchAndItsRematchAreEachHeldAndPaidOnce) {
    constexpr int kStake = 500;
    // Staked matches are settled by the referee, so it has to be up before the games start and
    // stay up until both have ended.
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5));
    ASSERT_TRUE(referee.ok()) << referee.error();
    const std::string guestPrefs = file("guest-staked.json"), hostPrefs = file("host-staked.json");
    // Shared by both command lines, so the two sides name the same stake and both ask for one
    // rematch.
    const std::string staked =
        " --stake " + std::to_string(kStake) + " --rematch 1 --autoplay expert";
    const std::string guest = player("guest") + " --accept --seed 2 --prefs " + guestPrefs + staked;
    const std::string invited = names_.back();
    const std::string host = player("host") + " --invite " + invited +
                             " --level 1 --seed 1 --prefs " + hostPrefs + staked;
    // Taken after player("host"), when the inviter's account is the last one made.
    const std::string inviter = names_.back();
    const auto [h, g] = play(host, guest);
    const auto hostPaid = paidLinesOf(h), guestPaid = paidLinesOf(g);
    ASSERT_EQ(hostPaid.size(), 2u) << h.output.substr(h.output.size() - 4000);
    ASSERT_EQ(guestPaid.size(), 2u) << g.output.substr(g.output.size() - 4000);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(g.status, 0);
    const auto hostMatches = matchesOf(h), guestMatches = matchesOf(g);
    ASSERT_EQ(hostMatches.size(), 2u);
    ASSERT_EQ(guestMatches.size(), 2u);
    // The inviter broke the first match; the rematch is the other side's break, on both.
    EXPECT_TRUE(hostMatches[0].breaking && !guestMatches[0].breaking);
    EXPECT_TRUE(!hostMatches[1].breaking && guestMatches[1].breaking);
    EXPECT_NE(hostPaid[0].match, hostPaid[1].match) << "the rematch is a match of its own";

    // Index 0 is the host and index 1 the guest, here and in balance; the loops below rely on that
    // order.
    const std::string jid[] = {inviter + "@" + server_->domain(),
                               invited + "@" + server_->domain()};
    // New accounts begin with the referee's starting coins, so the expected balances are worked
    // out from there.
    long long balance[] = {online::referee_protocol::kStartingCoins,
                           online::referee_protocol::kStartingCoins};
    std::vector<std::string> winners;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("match " + std::to_string(i + 1));
        const PaidLine& hp = hostPaid[i];
        const PaidLine& gp = guestPaid[i];
        EXPECT_EQ(hp.match, gp.match);
        ASSERT_EQ(std::set<std::string>({hp.outcome, gp.outcome}),
                  std::set<std::string>({"won", "lost"}));
        // Gives the winner's index, and 1 - won is then the loser's. If the host wins the first
        // match, the balances stand 500 above and 500 below the start; if the guest wins the
        // second, both are back where they began.
        const int won = hp.outcome == "won" ? 0 : 1;
        winners.push_back(jid[won]);
        balance[won] += kStake;
        balance[1 - won] -= kStake;
        // The payout is the whole pot of two stakes, 1000, and both sides print it, the loser too.
        // The winner's gain is only 500, as half of the pot was the winner's own stake.
        EXPECT_EQ(hp.payout, 2 * kStake);
        EXPECT_EQ(gp.payout, 2 * kStake);
        EXPECT_EQ(hp.coins, balance[0]);
        EXPECT_EQ(gp.coins, balance[1]);
    }

    // The store is read only after play() has returned and the referee has stopped, so no game or
    // settlement can still change it.
    referee::RefereeStore& store = referee.stop();
    for (int i = 0; i < 2; ++i) {
        const auto result = store.result(hostPaid[i].match);
        ASSERT_TRUE(result) << "match " << i + 1 << " has no result";
        // The referee's winner must be the one both games reported, looked up by the match id they
        // printed.
        EXPECT_EQ(result->winner, winners[i]);
        EXPECT_EQ(result->payout, 2 * kStake);
    }
    EXPECT_TRUE(store.openMatches().empty()) << "no stake is still held";
    for (int side : {0, 1}) {
        SCOPED_TRACE(jid[side]);
        EXPECT_EQ(store.balance(jid[side]), balance[side]);
        // The rematch counts as a match of its own in the player's record, so two matches are
        // expected and not one.
        EXPECT_EQ(store.player(jid[side])->matches, 2);
        // Opens the file the game process saved, the host's for side 0 and the guest's for side 1.
        // The wallet in it must hold the referee's final balance and name the rematch as the last
        // match settled.
        const engine::PrefsStore kept(side == 0 ? hostPrefs : guestPrefs);
        EXPECT_EQ(kept.getInt(online::OnlineWallet::kCoinsKey), balance[side]);
        EXPECT_EQ(kept.getString(online::OnlineWallet::kLastMatchKey), hostPaid[1].match);
    }
    EXPECT_EQ(count(h.output + g.output, "ignored"), 0);
}

}  // namespace
