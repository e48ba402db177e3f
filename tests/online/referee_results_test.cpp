// Results: the referee records a match's end once, by its rule when the two sides disagree or
// one of them never reports, and counts it for both players.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "online/RefereeProtocol.h"
#include "online/referee_support.h"

namespace online_test {
namespace {

namespace protocol = online::referee_protocol;

// Plays out the ways a match's end can be reported and checks the winner and rule in the players'
// answers and in the referee's store. Each case starts its own referee, pairs eve with fay, sends
// the reports in the listed order, and stops the referee to read the stored result and standings.
// This short wait is how long the referee gives a missing report, so the unanswered case ends
// quickly.
constexpr auto kResultWait = std::chrono::milliseconds(300);

class RefereeResults : public RefereeSuite {
protected:
    static void SetUpTestSuite() { startServer({"eve", "fay", "gus"}); }
    void report(StropheTestClient& player, const std::string& matchId, const std::string& winner) {
        sendToReferee(player, *server_,
                      "<result xmlns='urn:cushion:referee:0' match='" + matchId + "' winner='" +
                          bare(winner) + "' shots='12'/>");
    }
};

TEST_F(RefereeResults, RecordedOnceByTheRule) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> reports;  // side (0 eve, 1 fay, 2 gus), winner
        std::string winner;
        const char* rule;
    };
    // In the last case gus is not in the match, so his words are dropped, and eve's first word
    // stands against her second. Her "eve" then meets fay's "eve", and the result is agreed. In
    // the unanswered case eve names fay, and that single word decides once the wait is over.
    const Case cases[] = {
        {"both say eve won", {{0, "eve"}, {1, "eve"}}, "eve", protocol::kRuleAgreed},
        {"both say nobody won", {{1, ""}, {0, ""}}, "", protocol::kRuleAgreed},
        {"each says it won", {{0, "eve"}, {1, "fay"}}, "", protocol::kRuleDisputed},
        {"eve owns up, fay never reports", {{0, "fay"}}, "fay", protocol::kRuleUnanswered},
        {"a stranger and a second word change nothing",
         {{2, "gus"}, {0, "eve"}, {0, "fay"}, {2, "eve"}, {1, "eve"}},
         "eve",
         protocol::kRuleAgreed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new referee for each case keeps the standings apart: every case expects exactly one
        // match per player.
        RefereeRun referee(*server_, kResultWait);
        ASSERT_TRUE(referee.ok()) << referee.error();
        std::unique_ptr<StropheTestClient> sides[] = {signIn("eve"), signIn("fay"), signIn("gus")};
        ASSERT_TRUE(sides[0] && sides[1] && sides[2]);
        // gus never seeks, which keeps him outside the match while still signed in and able to
        // send reports.
        for (int side : {0, 1}) {
            sendToReferee(*sides[side], *server_,
                          "<seek xmlns='urn:cushion:referee:0' level='1'/>");
            ASSERT_NE(sides[side]->waitForPayload(protocol::kQueued, protocol::kNamespace),
                      nullptr);
        }
        xmpp_stanza_t* match = sides[0]->waitForPayload(protocol::kMatch, protocol::kNamespace);
        ASSERT_NE(match, nullptr);
        std::string matchId = attribute(match, protocol::kId);

        for (const auto& [side, winner] : c.reports) report(*sides[side], matchId, winner);
        // Both players must hear the result, including fay in the case where she never reports.
        for (int side : {0, 1}) {
            xmpp_stanza_t* recorded =
                sides[side]->waitForPayload(protocol::kRecorded, protocol::kNamespace);
            ASSERT_NE(recorded, nullptr) << "side " << side << " heard no result";
            EXPECT_EQ(attribute(recorded, protocol::kMatchId), matchId);
            EXPECT_EQ(attribute(recorded, protocol::kWinner), bare(c.winner));
            EXPECT_EQ(attribute(recorded, protocol::kRule), c.rule);
        }
        // A late word after the result changes nothing and is not answered.
        report(*sides[1], matchId, "fay");
        EXPECT_EQ(sides[1]->waitForPayload(protocol::kRecorded, protocol::kNamespace,
                                           std::chrono::milliseconds(200)),
                  nullptr);

        auto& store = referee.stop();
        auto result = store.result(matchId);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->winner, bare(c.winner));
        EXPECT_EQ(result->rule, c.rule);
        for (const char* name : {"eve", "fay"}) {
            auto standing = store.player(bare(name));
            ASSERT_TRUE(standing);
            EXPECT_EQ(standing->matches, 1) << name;
            EXPECT_EQ(standing->wins, c.winner == name ? 1 : 0) << name;
            // A match without a winner counts as played but as neither won nor lost. With fay as
            // winner, eve has 0 wins and 1 loss.
            EXPECT_EQ(standing->losses, !c.winner.empty() && c.winner != name ? 1 : 0) << name;
        }
        // Sending reports on a match must not count gus as one of its players.
        EXPECT_EQ(store.player(bare("gus"))->matches, 0);
    }
}

}  // namespace
}  // namespace online_test
