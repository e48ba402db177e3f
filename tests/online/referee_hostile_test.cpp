// Hostile requests while coins are at stake: each is ignored with one log line, answered with
// nothing, and no coin moves; the referee goes on serving.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "online/RefereeProtocol.h"
#include "online/referee_support.h"

namespace online_test {
namespace {

namespace protocol = online::referee_protocol;

// Sends the referee forged, malformed and oversized requests and checks coins, log lines and
// answers afterwards. The first test sets up one finished and one open match so that the balances
// are known, sends a batch of bad requests, and uses a balance query from each sender to know that
// the batch has been read. The second sends bytes that the server itself should reject, each on a
// fresh connection. Both tests share the suite's server and accounts, but each runs its own
// referee.
int countLines(const std::string& log, const std::string& start) {
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0) ++count;
    return count;
}

class RefereeHostile : public RefereeSuite {
protected:
    static void SetUpTestSuite() { startServer({"ivy", "jon", "kim"}); }

    // Asks for the balance and waits for the answer: everything sent before it has been read.
    long long balance(StropheTestClient& player) {
        // Earlier answers stay in the client's list, so the wait is for one more than are there
        // now. Without the count, a second call could return at once on an old answer.
        std::size_t before = refereePayloads(player, protocol::kBalance).size();
        sendToReferee(player, *server_, "<balance xmlns='urn:cushion:referee:0'/>");
        auto* answer = waitForRefereePayloads(player, protocol::kBalance, before + 1);
        // -1 stands for no answer and matches none of the balances the tests expect.
        return answer ? std::stoll(attribute(answer, protocol::kCoins)) : -1;
    }
    std::string startMatch(StropheTestClient& first, StropheTestClient& second, int stake) {
        for (auto* side : {&first, &second})
            sendToReferee(*side, *server_,
                          "<seek xmlns='urn:cushion:referee:0' level='1' stake='" +
                              std::to_string(stake) + "'/>");
        // The same two players meet twice in the first test. On the second call one match is
        // already in each list, so the wait is for a second one and cannot be met by the first.
        std::size_t before[] = {refereePayloads(first, protocol::kMatch).size(),
                                refereePayloads(second, protocol::kMatch).size()};
        auto* match = waitForRefereePayloads(first, protocol::kMatch, before[0] + 1);
        EXPECT_NE(waitForRefereePayloads(second, protocol::kMatch, before[1] + 1), nullptr);
        return match ? attribute(match, protocol::kId) : "";
    }
};

TEST_F(RefereeHostile, EachIsIgnoredWithOneLogLineAndNoCoinMoves) {
    // The long result wait keeps the open match below from being decided by timeout while the test
    // runs.
    RefereeRun referee(*server_, std::chrono::seconds(120));
    ASSERT_TRUE(referee.ok()) << referee.error();
    auto ivy = signIn("ivy");
    auto jon = signIn("jon");
    auto kim = signIn("kim");
    ASSERT_TRUE(ivy && jon && kim);

    // One match played out (ivy won 100), one open with 500 held from each.
    std::string played = startMatch(*ivy, *jon, 100);
    ASSERT_FALSE(played.empty());
    for (auto* side : {ivy.get(), jon.get()})
        sendToReferee(*side, *server_,
                      "<result xmlns='urn:cushion:referee:0' match='" + played + "' winner='" +
                          bare("ivy") + "' shots='4'/>");
    // The first match must be settled before the next seeks go out, or the balances checked below
    // would depend on timing.
    ASSERT_NE(waitForRefereePayloads(*jon, protocol::kRecorded, 1, played), nullptr);
    std::string open = startMatch(*ivy, *jon, 500);
    ASSERT_FALSE(open.empty());
    const long long ivyCoins = balance(*ivy), jonCoins = balance(*jon);
    // The stake is taken when a match opens, not when it ends: ivy stands at the start plus 100
    // minus 500, so 400 below it, and jon at 600 below.
    ASSERT_EQ(ivyCoins, protocol::kStartingCoins + 100 - 500);
    ASSERT_EQ(jonCoins, protocol::kStartingCoins - 100 - 500);

    const std::string ns = " xmlns='urn:cushion:referee:0'";
    // Shots is text rather than a number so that values such as 3e2 can be sent as they are.
    auto result = [&](const std::string& match, const std::string& winner, const char* shots) {
        return "<result" + ns + " match='" + match + "' winner='" + winner + "' shots='" + shots +
               "'/>";
    };
    auto open_ = [&](const std::string& opponent, const char* stake, const char* level) {
        return "<open" + ns + " opponent='" + opponent + "' stake='" + stake + "' level='" + level +
               "'/>";
    };
    struct Hostile {
        const char* name;
        StropheTestClient* sender;
        std::string xml;
    };
    // Where a case has a limit or a form, the value breaks just that: 100001 shots, a match id one
    // character short, a winner with a resource added. The padded balance request, at 60000
    // characters, still fits the server's 64 KiB stanza limit, so it reaches the referee and has
    // to be turned down there.
    const Hostile requests[] = {
        {"a result from outside the match", kim.get(), result(open, bare("kim"), "3")},
        {"a result replayed", ivy.get(), result(played, bare("ivy"), "4")},
        {"a winner who did not play", ivy.get(), result(open, bare("kim"), "3")},
        {"a winner with a resource", ivy.get(), result(open, bare("ivy") + "/phone", "3")},
        {"shots out of range", ivy.get(), result(open, bare("ivy"), "100001")},
        {"shots not a number", ivy.get(), result(open, bare("ivy"), "3e2")},
        {"a match id of the wrong form", jon.get(), result(open.substr(1), bare("jon"), "3")},
        {"a stake not in the list", kim.get(), "<seek" + ns + " level='1' stake='300'/>"},
        {"a negative stake", kim.get(), "<seek" + ns + " level='1' stake='-500'/>"},
        {"a stake past any number", kim.get(),
         "<seek" + ns + " level='1' stake='99999999999999999999'/>"},
        {"an open for oneself", kim.get(), open_(bare("kim"), "100", "1")},
        {"an open for a full JID", kim.get(), open_(bare("ivy") + "/phone", "100", "1")},
        {"an open for another server", kim.get(), open_("ivy@elsewhere.example", "100", "1")},
        {"an open of level 0", kim.get(), open_(bare("ivy"), "100", "0")},
        {"an open with a stake not in the list", kim.get(), open_(bare("ivy"), "150", "1")},
        {"a body over the payload bound", kim.get(),
         "<balance" + ns + " pad='" + std::string(60000, 'x') + "'/>"},
        {"an unknown request", kim.get(), "<pay" + ns + " to='" + bare("kim") + "'/>"},
    };
    ::testing::internal::CaptureStderr();
    for (const auto& request : requests) sendToReferee(*request.sender, *server_, request.xml);
    // All three senders ask, because XMPP keeps order only between one sender and one recipient:
    // each answer shows that this sender's earlier requests were read. The calls must come before
    // the capture ends, or late log lines would be missed.
    const long long ivyAfter = balance(*ivy), jonAfter = balance(*jon), kimAfter = balance(*kim);
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ivyAfter, ivyCoins);
    EXPECT_EQ(jonAfter, jonCoins);
    EXPECT_EQ(kimAfter, protocol::kStartingCoins);
    // The two counts belong together. The first shows one ignored line for each of the 17
    // requests; the second, with the wider prefix, shows that the referee logged nothing else.
    EXPECT_EQ(countLines(log, "referee: ignored"), static_cast<int>(std::size(requests))) << log;
    EXPECT_EQ(countLines(log, "referee: "), static_cast<int>(std::size(requests))) << log;
    EXPECT_TRUE(referee.waitUntilWaiting(0)) << "a hostile seek was taken";
    // Only kim is checked: ivy and jon have rightly received such answers from their own matches.
    for (const char* name : {protocol::kQueued, protocol::kRefused, protocol::kMatch,
                             protocol::kRecorded, protocol::kCancelled})
        EXPECT_TRUE(refereePayloads(*kim, name).empty()) << "kim heard a <" << name << ">";

    auto& store = referee.stop();
    // With no result stored, the 500 held from each player stays held, which is why ivy's balance
    // is still the reduced one.
    EXPECT_FALSE(store.result(open)) << "the open match was decided";
    EXPECT_EQ(store.balance(bare("ivy")), ivyCoins);
    EXPECT_EQ(store.balance(bare("kim")), protocol::kStartingCoins);
}

// What is not XML the referee may take never reaches it: ejabberd ends the sender's stream
// (over its max_stanza_size of 64 KiB, or not well-formed), and the referee serves on.
TEST_F(RefereeHostile, StanzasTheServerCutsOffNeverReachTheReferee) {
    RefereeRun referee(*server_, std::chrono::seconds(120));
    ASSERT_TRUE(referee.ok()) << referee.error();
    const std::string to = "<message to='" + server_->refereeJid() + "'>";
    const std::string ns = " xmlns='urn:cushion:referee:0'";
    // The first body is 1048576 characters, far over the limit. The other two are otherwise
    // well-formed requests whose attributes hold bytes that are not valid UTF-8, which XML in this
    // encoding does not allow.
    const std::pair<const char*, std::string> stanzas[] = {
        {"a 1 MB body", to + "<body>" + std::string(1 << 20, 'x') + "</body></message>"},
        {"an overlong '/' in an attribute", to + "<open" + ns + " opponent='ivy\xc0\xaf@" +
                                                server_->domain() +
                                                "' stake='100' level='1'/></message>"},
        {"a lone continuation byte in an attribute",
         to + "<seek" + ns + " level='1' stake='100' note='\x80'/></message>"},
    };
    // ivy stays signed in through all the cases, and her balance query shows after each one that
    // the referee still answers.
    auto ivy = signIn("ivy");
    ASSERT_NE(ivy, nullptr);
    for (const auto& [name, bytes] : stanzas) {
        SCOPED_TRACE(name);
        // The server closes kim's stream in each case, so every round needs a new sign-in.
        auto kim = signIn("kim");
        ASSERT_NE(kim, nullptr);
        ::testing::internal::CaptureStderr();
        kim->sendRaw(bytes);
        kim->pollUntil([&] { return !kim->connected(); });
        const long long ivyCoins = balance(*ivy);
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(kim->connected()) << "the server took it";
        EXPECT_EQ(ivyCoins, protocol::kStartingCoins) << "the referee stopped serving";
        // Zero lines, not even an ignored one: unlike in the test above, the referee must not have
        // seen the stanza at all.
        EXPECT_EQ(countLines(log, "referee: "), 0) << log;
    }
    // The last stanza is a seek with level and stake filled in, so a waiting player here would
    // mean it got through.
    EXPECT_TRUE(referee.waitUntilWaiting(0));
}

}  // namespace
}  // namespace online_test
