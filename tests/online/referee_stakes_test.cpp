// Stakes: the referee holds both players' stakes while a match is open and pays them out once
// when the result is recorded, whatever the devices report and whenever the referee restarts;
// a player who cannot cover the stake never starts the match; a side that stays away forfeits.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "client_support.h"
#include "online/RefereeProtocol.h"
#include "online/referee_support.h"

namespace online_test {
namespace {

namespace protocol = online::referee_protocol;

// How long the referee waits for the second report once one side has reported. It is short so that
// the cases expecting kRuleUnanswered settle quickly, well inside the ten seconds that
// waitForRefereePayloads polls by default.
constexpr auto kResultWait = std::chrono::milliseconds(300);
// The balance of a player the referee's store has not met yet. Every RefereeRun opens a store of
// its own, so each case starts from this figure although the accounts on the server are shared by
// the whole suite.
constexpr int kStart = protocol::kStartingCoins;

/// What `player` holds after a match for `stake` that `winner` won ("": nobody, stakes back).
long long balanceAfter(const std::string& winner, const std::string& player, long long stake) {
    // The result is net of the stake held at the start. For a stake of 500 the winner gives 500
    // and is paid 1000, so she ends 500 up; the loser ends 500 down; with no winner both are back
    // where they began.
    return winner.empty() ? kStart : winner == player ? kStart + stake : kStart - stake;
}

// Plays the devices by hand: each request is raw XML sent through a plain XMPP client, so these
// tests check the referee's answers on the wire without the game's own client in between.
class RefereeStakes : public RefereeSuite {
protected:
    // Accounts are registered once for the suite, so a test refers to players by these short names
    // and bare() turns them into addresses.
    static void SetUpTestSuite() { startServer({"eve", "fay", "gus"}); }

    void ask(StropheTestClient& player, const std::string& xml) {
        sendToReferee(player, *server_, xml);
    }
    // The level is fixed because these tests vary just the stake.
    void seek(StropheTestClient& player, int stake) {
        ask(player, "<seek xmlns='urn:cushion:referee:0' level='2' stake='" +
                        std::to_string(stake) + "'/>");
    }
    // An empty `winner` stays empty through bare(), which is how a side reports that nobody won.
    void report(StropheTestClient& player, const std::string& matchId, const std::string& winner) {
        ask(player, "<result xmlns='urn:cushion:referee:0' match='" + matchId + "' winner='" +
                        bare(winner) + "' shots='9'/>");
    }
    // The balance the referee tells the player, -1 when it says nothing.
    long long balance(StropheTestClient& player) {
        // Counts the answers heard so far, so that an old balance is not taken for the new one:
        // with two answers already heard, the wait below is for the third.
        std::size_t before = refereePayloads(player, protocol::kBalance).size();
        // XMPP keeps the order of stanzas between two parties, so this question reaches the
        // referee after whatever the same player sent earlier. The tests rely on that when they
        // ask for a balance straight after a report.
        ask(player, "<balance xmlns='urn:cushion:referee:0'/>");
        auto* answer = waitForRefereePayloads(player, protocol::kBalance, before + 1);
        return answer ? std::stoll(attribute(answer, protocol::kCoins)) : -1;
    }
    // Both seek `stake` (the first waits, the second comes) and both hear of the match.
    std::string playFor(StropheTestClient& first, StropheTestClient& second, int stake) {
        // A player may already have heard of a match in the same test, as fay has before her
        // second one, so the waits below ask for one more than these counts.
        std::size_t before[] = {refereePayloads(first, protocol::kMatch).size(),
                                refereePayloads(second, protocol::kMatch).size()};
        seek(first, stake);
        EXPECT_NE(first.waitForPayload(protocol::kQueued, protocol::kNamespace), nullptr);
        seek(second, stake);
        auto* matches = waitForRefereePayloads(first, protocol::kMatch, before[0] + 1);
        auto* theirs = waitForRefereePayloads(second, protocol::kMatch, before[1] + 1);
        // ASSERT macros need a void function, so a failure is recorded here and an empty id
        // returned; the caller must check the id before using it.
        if (!matches || !theirs) {
            ADD_FAILURE() << "no match opened";
            return "";
        }
        EXPECT_EQ(attribute(matches, protocol::kStake), std::to_string(stake));
        // Equal ids show that the two were paired with each other and not put into separate
        // matches.
        EXPECT_EQ(attribute(matches, protocol::kId), attribute(theirs, protocol::kId));
        return attribute(matches, protocol::kId);
    }
    // The directed presence a device sends the referee before it plays.
    void announce(StropheTestClient& player) {
        // A server passes a client's sign-out on to the addresses it sent directed presence to.
        // This is what lets the referee notice that a player has gone, so the forfeit test sends
        // it before play and again after each new sign-in.
        player.sendXml("<presence to='" + server_->refereeJid() + "'/>");
    }
};

// Each case opens a match, sends its steps in order, checks the result both sides hear, then
// restarts the referee and reports again to show that the balances stay put. The store is read
// last, once the referee's thread has ended.
TEST_F(RefereeStakes, TheWinnerIsPaidBothStakesExactlyOnce) {
    // Stands in a step's side field for a restart; it is negative so that it cannot be mistaken
    // for an index into `sides`.
    constexpr int kRestart = -1;
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> steps;  // side (0 eve, 1 fay) and winner
        std::string winner;
        const char* rule;
    };
    // The repeated reports show that one side cannot speak for both. Fay's two reports become an
    // agreed result once eve's joins them, while two from eve alone settle as unanswered. In the
    // restart case fay's report names the same winner as eve's, yet the expected rule is still
    // unanswered: the result rests on eve's report from before the restart.
    const Case cases[] = {
        {"both report", {{0, "eve"}, {1, "eve"}}, "eve", protocol::kRuleAgreed},
        {"one reports twice", {{1, "fay"}, {1, "fay"}, {0, "fay"}}, "fay", protocol::kRuleAgreed},
        {"only one reports, twice", {{0, "fay"}, {0, "fay"}}, "fay", protocol::kRuleUnanswered},
        {"the referee restarts between the reports",
         {{0, "eve"}, {kRestart, ""}, {1, "eve"}},
         "eve",
         protocol::kRuleUnanswered},
        {"disputed: each stake goes back", {{0, "eve"}, {1, "fay"}}, "", protocol::kRuleDisputed},
        {"nobody won: each stake goes back", {{0, ""}, {1, ""}}, "", protocol::kRuleAgreed},
    };
    const int stake = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case brings both balances back to kStart, so the expected figures
        // don't depend on the order of the cases.
        RefereeRun referee(*server_, kResultWait);
        ASSERT_TRUE(referee.ok()) << referee.error();
        std::unique_ptr<StropheTestClient> sides[] = {signIn("eve"), signIn("fay")};
        ASSERT_TRUE(sides[0] && sides[1]);
        std::string matchId = playFor(*sides[0], *sides[1], stake);
        ASSERT_FALSE(matchId.empty());
        // There is at least one match payload to take here, since playFor() returned an id only
        // after both sides had heard of the match.
        auto* opened = refereePayloads(*sides[0], protocol::kMatch).back();
        // Each side is told both balances with the stakes already taken: kStart - 500 for herself
        // and the same for the opponent.
        EXPECT_EQ(attribute(opened, protocol::kCoins), std::to_string(kStart - stake));
        EXPECT_EQ(attribute(opened, protocol::kOpponentCoins), std::to_string(kStart - stake));
        EXPECT_EQ(balance(*sides[1]), kStart - stake)
            << "the stake is held while the match is open";

        // The reports go out without waiting for an answer in between, except that a restart
        // returns only once the new referee has connected or failed to.
        for (const auto& [side, winner] : c.steps) {
            if (side == kRestart) {
                ASSERT_TRUE(referee.restart()) << referee.error();
            } else {
                report(*sides[side], matchId, winner);
            }
        }
        // The payout is what the winner receives, 2 * 500 = 1000. When nobody won it is 0 even
        // though both stakes go back, so the returned stakes show in the balances alone.
        const long long paid = c.winner.empty() ? 0 : 2 * stake;
        const long long coins[] = {balanceAfter(c.winner, "eve", stake),
                                   balanceAfter(c.winner, "fay", stake)};
        for (int side : {0, 1}) {
            // Looked up by match id, so a result counts even if the server stored it and delivered
            // it late.
            xmpp_stanza_t* recorded =
                waitForRefereePayloads(*sides[side], protocol::kRecorded, 1, matchId);
            ASSERT_NE(recorded, nullptr) << "side " << side << " heard no result";
            // bare("") is empty, so the cases without a winner expect an empty attribute and not
            // an address without a name.
            EXPECT_EQ(attribute(recorded, protocol::kWinner), bare(c.winner));
            EXPECT_EQ(attribute(recorded, protocol::kRule), c.rule);
            EXPECT_EQ(attribute(recorded, protocol::kPayout), std::to_string(paid));
            // Balances are given from the hearer's view, so side 0 expects coins[0] as her own and
            // coins[1] as her opponent's, and side 1 the reverse.
            EXPECT_EQ(attribute(recorded, protocol::kCoins), std::to_string(coins[side]));
            EXPECT_EQ(attribute(recorded, protocol::kOpponentCoins),
                      std::to_string(coins[1 - side]));
        }
        // The same result again, from both and after another restart, pays nothing more.
        ASSERT_TRUE(referee.restart()) << referee.error();
        // Each side now names herself, so whatever the case recorded, at least one of these
        // reports contradicts it. A referee that settled the match anew would change a balance or
        // send a second result.
        report(*sides[0], matchId, "eve");
        report(*sides[1], matchId, "fay");
        // Each balance is asked for by a player who has just reported, so her report reaches the
        // referee ahead of the question. The counts of recorded results that follow are therefore
        // taken after both reports had their chance to do harm.
        EXPECT_EQ(balance(*sides[0]), coins[0]);
        EXPECT_EQ(balance(*sides[1]), coins[1]);
        EXPECT_EQ(refereePayloads(*sides[0], protocol::kRecorded, matchId).size(), 1u);
        EXPECT_EQ(refereePayloads(*sides[1], protocol::kRecorded, matchId).size(), 1u);

        // stop() joins the referee's thread, after which the store can be read directly. This
        // checks what was kept and not just what the players were told.
        auto& store = referee.stop();
        EXPECT_EQ(store.balance(bare("eve")), coins[0]);
        EXPECT_EQ(store.balance(bare("fay")), coins[1]);
        EXPECT_EQ(store.result(matchId)->payout, paid);
    }
}

// Follows three players through one referee, so each step depends on the balances and the queue
// left by the one before. The waiting count is checked between steps to show who is still in the
// queue.
TEST_F(RefereeStakes, OnlyTheSameStakeIsPairedAndOnlyWhenCovered) {
    RefereeRun referee(*server_, kResultWait);
    ASSERT_TRUE(referee.ok()) << referee.error();
    auto eve = signIn("eve");
    auto fay = signIn("fay");
    auto gus = signIn("gus");
    ASSERT_TRUE(eve && fay && gus);
    EXPECT_EQ(balance(*eve), kStart);

    // Nobody starts with the highest stake.
    seek(*eve, protocol::kStakes.back());
    // The refusal carries the reason, the stake asked for and the balance, so a device can explain
    // it without asking again.
    auto* refused = waitForRefereePayloads(*eve, protocol::kRefused, 1);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(attribute(refused, protocol::kReason), protocol::kRefusedCoins);
    EXPECT_EQ(attribute(refused, protocol::kStake), std::to_string(protocol::kStakes.back()));
    EXPECT_EQ(attribute(refused, protocol::kCoins), std::to_string(kStart));
    // A refused seek must not leave the player queued, or a later seek for the same stake would be
    // paired with someone who cannot pay.
    EXPECT_TRUE(referee.waitUntilWaiting(0));

    // Different stakes wait apart; the same stake pairs.
    seek(*eve, 100);
    ASSERT_NE(eve->waitForPayload(protocol::kQueued, protocol::kNamespace), nullptr);
    seek(*fay, 500);
    ASSERT_NE(fay->waitForPayload(protocol::kQueued, protocol::kNamespace), nullptr);
    // Both are in the queue, eve for 100 and fay for 500, and neither has been paired with the
    // other.
    EXPECT_TRUE(referee.waitUntilWaiting(2));
    seek(*gus, 500);
    auto* match = waitForRefereePayloads(*gus, protocol::kMatch, 1);
    ASSERT_NE(match, nullptr);
    // Eve has waited longer than fay, so a referee that went by waiting time alone would have
    // picked her.
    EXPECT_EQ(attribute(match, protocol::kOpponent), bare("fay"));
    EXPECT_EQ(attribute(match, protocol::kStake), "500");
    EXPECT_TRUE(referee.waitUntilWaiting(1)) << "eve waits on for a stake of 100";
    // Checked after the queue has settled at one player, so it does not pass merely because the
    // pairing is still under way.
    EXPECT_EQ(refereePayloads(*eve, protocol::kMatch).size(), 0u);

    // fay has 500 left while that match is open: 500 is covered, 2000 is not.
    ask(*eve, "<cancel xmlns='urn:cushion:referee:0'/>");
    // Eve must leave the queue for 100 before she is matched for 500 below, and the final count of
    // zero depends on it too.
    ASSERT_NE(eve->waitForPayload(protocol::kCancelled, protocol::kNamespace), nullptr);
    seek(*fay, protocol::kStakes.back());
    // The balance in the refusal is what is left after the open match's stake, kStart - 500, and
    // not what fay started with.
    refused = waitForRefereePayloads(*fay, protocol::kRefused, 1);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(attribute(refused, protocol::kCoins), std::to_string(kStart - 500));
    // Fay now has two matches open at once, each holding its own stake.
    std::string second = playFor(*fay, *eve, 500);
    EXPECT_FALSE(second.empty());
    // The second stake equals all she had left: 500 - 500 = 0. A stake that takes the whole
    // balance is thus still covered.
    EXPECT_EQ(balance(*fay), 0);
    seek(*fay, 100);
    // The second refusal is awaited because fay already heard one for the highest stake.
    ASSERT_NE(waitForRefereePayloads(*fay, protocol::kRefused, 2), nullptr)
        << "fay played with no coins";
    EXPECT_TRUE(referee.waitUntilWaiting(0));
}

// An `open` names its opponent, unlike a `seek`, so a match needs two asks that point at each
// other with the same terms. Each case sends its asks in order and then checks either the match or
// the refusals.
TEST_F(RefereeStakes, FriendsOpenAMatchWhenBothAskForEachOther) {
    struct Ask {
        int side;  // 0 eve, 1 fay, 2 gus
        std::string opponent;
        int stake, level;
    };
    struct Case {
        const char* name;
        std::vector<Ask> asks;
        bool opened;             // eve and fay hear of a match
        // With nullptr the loop below skips that side; it does not check that no refusal came.
        const char* eveRefused;  // the reason eve hears, or nullptr
        const char* fayRefused;
    };
    // When the stakes differ both sides are refused for the terms. When fay names gus, neither ask
    // finds its partner, so both run out. A stake of 2000 is more than a new player has, so each
    // side is refused for her own balance.
    const Case cases[] = {
        {"both agree", {{0, "fay", 500, 4}, {1, "eve", 500, 4}}, true, nullptr, nullptr},
        {"the stakes differ",
         {{0, "fay", 500, 4}, {1, "eve", 100, 4}},
         false,
         protocol::kRefusedTerms,
         protocol::kRefusedTerms},
        {"fay asks for gus instead",
         {{0, "fay", 100, 1}, {1, "gus", 100, 1}},
         false,
         protocol::kRefusedExpired,
         protocol::kRefusedExpired},
        {"eve cannot cover the stake",
         {{0, "fay", 2000, 1}, {1, "eve", 2000, 1}},
         false,
         protocol::kRefusedCoins,
         protocol::kRefusedCoins},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The open wait is cut to 500 ms so that unmatched asks expire within the polling time.
        // The forfeit bound is spelled out just because it comes before it in the parameter list.
        RefereeRun referee(*server_, kResultWait, std::chrono::seconds(30),
                           std::chrono::milliseconds(500));
        ASSERT_TRUE(referee.ok()) << referee.error();
        std::unique_ptr<StropheTestClient> sides[] = {signIn("eve"), signIn("fay"), signIn("gus")};
        ASSERT_TRUE(sides[0] && sides[1] && sides[2]);
        for (const auto& a : c.asks) {
            StropheTestClient& side = *sides[a.side];
            // Either kind of answer shows that the referee has handled the ask, so both are
            // counted: an ask it accepts is answered as queued, one it turns down as refused.
            auto answers = [&] {
                return refereePayloads(side, protocol::kQueued).size() +
                       refereePayloads(side, protocol::kRefused).size();
            };
            std::size_t before = answers();
            ask(side, "<open xmlns='urn:cushion:referee:0' opponent='" + bare(a.opponent) +
                          "' stake='" + std::to_string(a.stake) + "' level='" +
                          std::to_string(a.level) + "'/>");
            // The asks reach the referee in this order: each is answered before the next.
            EXPECT_TRUE(side.pollUntil([&] { return answers() > before; }));
        }
        if (c.opened) {
            // Waiting for the first match is enough in every case: without a match id, payloads
            // the server stored from an earlier sign-in are left out.
            auto* eves = waitForRefereePayloads(*sides[0], protocol::kMatch, 1);
            auto* fays = waitForRefereePayloads(*sides[1], protocol::kMatch, 1);
            ASSERT_TRUE(eves && fays);
            EXPECT_EQ(attribute(eves, protocol::kId), attribute(fays, protocol::kId));
            EXPECT_EQ(attribute(eves, protocol::kOpponent), bare("fay"));
            // The breaker is checked on fay's side, where it must name the opponent and not the
            // hearer.
            EXPECT_EQ(attribute(fays, protocol::kBreaker), bare("eve"))
                << "the first to ask breaks";
            EXPECT_EQ(attribute(fays, protocol::kLevel), "4");
            EXPECT_EQ(attribute(fays, protocol::kStake), "500");
            EXPECT_EQ(balance(*sides[0]), kStart - 500);
        }
        for (auto [side, reason] : {std::pair{0, c.eveRefused}, std::pair{1, c.fayRefused}}) {
            if (!reason) continue;
            // For the case with gus this wait also spans the 500 ms after which an unmatched ask
            // expires.
            auto* refused = waitForRefereePayloads(*sides[side], protocol::kRefused, 1);
            ASSERT_NE(refused, nullptr) << "side " << side;
            EXPECT_EQ(attribute(refused, protocol::kReason), reason) << "side " << side;
        }
        if (!c.opened) {
            // Looked at after both refusals have arrived, when the referee has finished with the
            // asks; full balances show that no stake was left held.
            EXPECT_EQ(refereePayloads(*sides[0], protocol::kMatch).size(), 0u);
            EXPECT_EQ(balance(*sides[0]), kStart) << "no coin moved";
            EXPECT_EQ(balance(*sides[1]), kStart) << "no coin moved";
        }
    }
}

// Each case differs in who leaves, when, and whether the referee restarts meanwhile. The outcome
// is a forfeit unless the side came back in time or had already reported.
TEST_F(RefereeStakes, ASideAwayPastTheBoundForfeits) {
    constexpr auto kForfeitAfter = std::chrono::milliseconds(1000);
    enum class Then {
        staysAway,
        comesBack,
        bothLeave,
        reportedThenLeft,
        restartWhileAway,
        restart
    };
    struct Case {
        const char* name;
        Then then;
        std::string winner;
        const char* rule;
    };
    const Case cases[] = {
        {"fay goes and stays away", Then::staysAway, "eve", protocol::kRuleForfeit},
        {"fay comes back within the bound", Then::comesBack, "fay", protocol::kRuleAgreed},
        {"both go", Then::bothLeave, "", protocol::kRuleForfeit},
        {"fay reported her win, then went", Then::reportedThenLeft, "fay",
         protocol::kRuleUnanswered},
        {"the referee restarts while fay is away", Then::restartWhileAway, "eve",
         protocol::kRuleForfeit},
        {"the referee restarts while both are there", Then::restart, "fay", protocol::kRuleAgreed},
    };
    const int stake = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result wait is 3000 ms against a forfeit bound of 1000 ms. In the case where fay
        // reports and leaves, the bound therefore passes well before the result wait does, and the
        // expected unanswered rule shows that a side which has reported does not forfeit.
        RefereeRun referee(*server_, 3 * kForfeitAfter, kForfeitAfter);
        ASSERT_TRUE(referee.ok()) << referee.error();
        std::unique_ptr<StropheTestClient> sides[] = {signIn("eve"), signIn("fay")};
        ASSERT_TRUE(sides[0] && sides[1]);
        // Without this presence the referee would not be told when a side signs out.
        for (auto& side : sides) announce(*side);
        std::string matchId = playFor(*sides[0], *sides[1], stake);
        ASSERT_FALSE(matchId.empty());

        if (c.then == Then::reportedThenLeft) report(*sides[1], matchId, "fay");
        if (c.then == Then::bothLeave) sides[0].reset();
        // Fay goes offline in every case except the plain restart; eve goes as well just when both
        // leave.
        if (c.then != Then::restart) sides[1].reset();
        if (c.then == Then::restartWhileAway || c.then == Then::restart) {
            ASSERT_TRUE(referee.restart()) << referee.error();
            // Who is signed in answers the restarted referee's call, as the game does.
            for (auto& side : sides) {
                if (!side) continue;
                // The call shows that the restarted referee has reached this player, so the
                // presence sent next goes to the new one. Fay, if away, cannot answer, and the
                // case expects her to forfeit.
                ASSERT_NE(waitForRefereePayloads(*side, protocol::kAnnounce, 1), nullptr);
                announce(*side);
            }
        }
        if (c.then == Then::restart) {
            // Nobody forfeits across the restart.
            std::this_thread::sleep_for(kForfeitAfter * 3 / 2);
            // By now 1500 ms have passed, half as long again as the bound, and another 300 ms are
            // allowed for a late result. A null answer is the success here.
            EXPECT_EQ(waitForRefereePayloads(*sides[0], protocol::kRecorded, 1, matchId,
                                             std::chrono::milliseconds(300)),
                      nullptr)
                << "a side forfeited across the restart";
            report(*sides[0], matchId, "fay");
            report(*sides[1], matchId, "fay");
        }
        if (c.then == Then::comesBack) {
            // Half the bound, 500 ms, so fay is back with time to spare.
            std::this_thread::sleep_for(kForfeitAfter / 2);
            sides[1] = signIn("fay");
            ASSERT_NE(sides[1], nullptr);
            // The new sign-in has sent the referee nothing yet, so without this it would not learn
            // that she is back.
            announce(*sides[1]);
            // Past the bound from the time fay went, nothing is decided.
            std::this_thread::sleep_for(kForfeitAfter);
            // About 1500 ms have passed since fay left: 500 away and 1000 since her return. A
            // forfeit clock still running from her departure would have ended the match by now.
            EXPECT_EQ(waitForRefereePayloads(*sides[0], protocol::kRecorded, 1, matchId,
                                             std::chrono::milliseconds(300)),
                      nullptr)
                << "fay forfeited though she came back";
            report(*sides[0], matchId, "fay");
            report(*sides[1], matchId, "fay");
        }
        // Who went hears the result when back: the referee writes to the account.
        if (!sides[0]) sides[0] = signIn("eve");
        // Fay stays away for another full bound before signing in. Neither side announces herself
        // here, unlike in the case where fay comes back: these sign-ins serve to collect the
        // result.
        if (!sides[1]) {
            std::this_thread::sleep_for(kForfeitAfter);
            sides[1] = signIn("fay");
        }
        ASSERT_TRUE(sides[0] && sides[1]);
        const long long coins[] = {balanceAfter(c.winner, "eve", stake),
                                   balanceAfter(c.winner, "fay", stake)};
        for (int side : {0, 1}) {
            // The match id matters here: a result sent while the player was away arrives marked as
            // delayed, and a search without an id would skip it.
            auto* recorded = waitForRefereePayloads(*sides[side], protocol::kRecorded, 1, matchId);
            ASSERT_NE(recorded, nullptr) << "side " << side << " heard no result";
            EXPECT_EQ(attribute(recorded, protocol::kWinner), bare(c.winner));
            EXPECT_EQ(attribute(recorded, protocol::kRule), c.rule);
            // When both forfeit, nobody wins and both expect kStart again, since each stake goes
            // back.
            EXPECT_EQ(attribute(recorded, protocol::kCoins), std::to_string(coins[side]));
        }
        auto& store = referee.stop();
        EXPECT_EQ(store.balance(bare("eve")), coins[0]);
        EXPECT_EQ(store.balance(bare("fay")), coins[1]);
    }
}

namespace client_stakes {

using online::Matchmaking;

// Runs the game's own online client in place of hand-written XML, so the same rules are checked
// through its callbacks and its matchmaking state.
class ClientStakes : public client_test::ClientSuite {};

// The game's side of it: a device seeks for a stake, hears both balances with the stakes held,
// reports, and takes the paid result and the balance as the referee states them.
TEST_F(ClientStakes, ADevicePlaysForAStakeAndHearsThePaidResult) {
    // Five seconds leave room for both reports to arrive, so the result is agreed and not settled
    // on one report.
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5));
    ASSERT_TRUE(referee.ok()) << referee.error();
    auto first = signedIn("staker");
    auto second = signedIn("staker");
    online::OnlineClient* devices[] = {first.get(), second.get()};
    std::vector<Matchmaking::Match> matches[2];
    std::vector<Matchmaking::Recorded> results[2];
    std::vector<Matchmaking::Refusal> refusals[2];
    std::vector<long long> balances[2];
    // The callbacks take `side` by copy, because the loop variable is gone by the time they run,
    // and the vectors by reference so the test sees what they collect.
    for (int side : {0, 1}) {
        auto& matchmaking = devices[side]->matchmaking();
        matchmaking.onMatch = [&, side](const Matchmaking::Match& m) {
            matches[side].push_back(m);
        };
        matchmaking.onRecorded = [&, side](const Matchmaking::Recorded& r) {
            results[side].push_back(r);
        };
        matchmaking.onRefused = [&, side](const Matchmaking::Refusal& r) {
            refusals[side].push_back(r);
        };
        matchmaking.onBalance = [&, side](long long coins) { balances[side].push_back(coins); };
    }
    first->matchmaking().seek(2, 500);
    // until() is given both clients, so both are served while one of them is waited for. The
    // second seeks once the first is known to be waiting, which fixes who was there first.
    ASSERT_TRUE(until({first.get(), second.get()},
                      [&] { return first->matchmaking().state() == Matchmaking::State::waiting; }));
    second->matchmaking().seek(2, 500);
    ASSERT_TRUE(until({first.get(), second.get()},
                      [&] { return matches[0].size() == 1 && matches[1].size() == 1; }));
    for (const auto& side : matches) {
        EXPECT_EQ(side[0].stake, 500);
        EXPECT_EQ(side[0].coins, kStart - 500);
        EXPECT_EQ(side[0].opponentCoins, kStart - 500);
    }

    const std::string matchId = matches[0][0].id;
    // Both devices name the same winner, the loser included, which makes the result an agreed one.
    for (auto* device : devices) device->matchmaking().report(matchId, first->jid(), 7);
    ASSERT_TRUE(until({first.get(), second.get()},
                      [&] { return results[0].size() == 1 && results[1].size() == 1; }));
    for (int side : {0, 1}) {
        const auto& r = results[side][0];
        EXPECT_EQ(r.matchId, matchId);
        // The result names the winner by bare address, so the client's own jid is cut down to that
        // before comparing.
        EXPECT_EQ(r.winner, online::bareJid(first->jid()));
        EXPECT_EQ(r.rule, protocol::kRuleAgreed);
        EXPECT_EQ(r.payout, 1000);
        // The winner had kStart - 500 while the match was open and receives 1000, which leaves
        // kStart + 500; the loser's stake is not returned.
        EXPECT_EQ(r.coins, side == 0 ? kStart + 500 : kStart - 500);
        EXPECT_EQ(r.opponentCoins, side == 0 ? kStart - 500 : kStart + 500);
    }

    // The loser cannot cover the highest stake, and is told so with its balance.
    second->matchmaking().askBalance();
    second->matchmaking().seek(2, protocol::kStakes.back());
    // Waits for both answers, the balance and the refusal, so the checks below don't depend on
    // which arrives first.
    ASSERT_TRUE(until({first.get(), second.get()},
                      [&] { return balances[1].size() == 1 && refusals[1].size() == 1; }));
    EXPECT_EQ(balances[1][0], kStart - 500);
    EXPECT_EQ(refusals[1][0].reason, protocol::kRefusedCoins);
    EXPECT_EQ(refusals[1][0].stake, protocol::kStakes.back());
    EXPECT_EQ(refusals[1][0].coins, kStart - 500);
    // A refused seek leaves the client idle, so the player can seek again without cancelling.
    EXPECT_EQ(second->matchmaking().state(), Matchmaking::State::idle);
}

}  // namespace client_stakes
}  // namespace
}  // namespace online_test
