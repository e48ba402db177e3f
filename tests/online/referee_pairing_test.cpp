// "Play someone": the referee pairs waiting players in arrival order, each pair in a
// members-only room of its own that only its two players may enter.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "online/RefereeProtocol.h"
#include "online/referee_support.h"

namespace online_test {
namespace {

namespace protocol = online::referee_protocol;

// Signs in several players, lets them seek opponents, and checks who is paired with whom and which
// rooms they may enter. Waiting for each queued answer before the next step fixes the order in
// which the referee sees the players, and the expected pairs depend on that order. The first test
// follows two full pairings from seek to room to stored match; the second checks that players who
// cancel or go offline are no longer paired. enterRoom joins a room as an ordinary chat client
// would.
class RefereePairing : public RefereeSuite {
protected:
    static void SetUpTestSuite() { startServer({std::begin(kPlayers), std::end(kPlayers)}); }

    // Enters `room` as `nick`; true when the room lets the player in.
    bool enterRoom(StropheTestClient& player, const std::string& room, const std::string& nick) {
        // Stanzas received before the join are skipped, so a presence from an earlier attempt
        // cannot pass for the answer.
        std::size_t seen = player.received().size();
        player.sendXml("<presence to='" + room + "/" + nick +
                       "'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
        xmpp_stanza_t* answer = nullptr;
        player.pollUntil([&] {
            for (std::size_t i = seen; i < player.received().size() && !answer; ++i) {
                xmpp_stanza_t* stanza = player.received()[i];
                // The room answers from the player's own address in it, room/nick, whether it lets
                // the player in or not; presences of other occupants carry other nicks and are
                // passed over.
                if (std::string(xmpp_stanza_get_name(stanza)) == "presence" &&
                    attribute(stanza, "from") == room + "/" + nick)
                    answer = stanza;
            }
            return answer != nullptr;
        });
        // A refusal comes back as a presence of type error. No answer within the polling time also
        // counts as not entered.
        return answer && attribute(answer, "type") != "error";
    }

    static constexpr const char* kPlayers[] = {"ann", "ben", "cat", "dan"};
};

TEST_F(RefereePairing, FourWaitingPlayersMakeTwoRoomsInArrivalOrder) {
    RefereeRun referee(*server_, std::chrono::seconds(120));
    ASSERT_TRUE(referee.ok()) << referee.error();
    std::vector<std::unique_ptr<StropheTestClient>> players;
    for (const char* name : kPlayers) {
        // The client is added before the level is worked out, so size() is already 1 for ann: the
        // four ask for levels 3, 4, 5 and 6.
        players.push_back(signIn(name));
        ASSERT_NE(players.back(), nullptr);
        // Each seek is taken before the next player asks, so the arrival order is known.
        sendToReferee(*players.back(), *server_,
                      "<seek xmlns='urn:cushion:referee:0' level='" +
                          std::to_string(players.size() + 2) + "'/>");
        ASSERT_NE(players.back()->waitForPayload(protocol::kQueued, protocol::kNamespace), nullptr)
            << name;
    }
    std::vector<xmpp_stanza_t*> matches;
    for (auto& player : players) {
        matches.push_back(player->waitForPayload(protocol::kMatch, protocol::kNamespace));
        ASSERT_NE(matches.back(), nullptr) << player->jid() << " heard of no match";
    }

    struct Expected {
        int player, opponent, breaker, level;
    };
    // The earlier of each pair breaks and sets the level: ben asked for 4 but plays ann at 3, and
    // dan asked for 6 but plays cat at 5.
    const Expected cases[] = {{0, 1, 0, 3}, {1, 0, 0, 3}, {2, 3, 2, 5}, {3, 2, 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(kPlayers[c.player]);
        xmpp_stanza_t* match = matches[c.player];
        EXPECT_EQ(attribute(match, protocol::kOpponent), bare(kPlayers[c.opponent]));
        EXPECT_EQ(attribute(match, protocol::kBreaker), bare(kPlayers[c.breaker]));
        EXPECT_EQ(attribute(match, protocol::kLevel), std::to_string(c.level));
        std::string id = attribute(match, protocol::kId);
        // The id is 32 lower-case hexadecimal digits and also serves as the local part of the
        // room's address.
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        EXPECT_EQ(attribute(match, protocol::kRoom), id + "@" + server_->mucDomain());
    }
    std::string firstRoom = attribute(matches[0], protocol::kRoom);
    std::string secondRoom = attribute(matches[2], protocol::kRoom);
    EXPECT_EQ(attribute(matches[1], protocol::kRoom), firstRoom);
    EXPECT_EQ(attribute(matches[3], protocol::kRoom), secondRoom);
    EXPECT_NE(firstRoom, secondRoom);

    // The rooms are members-only: each pair enters its own, nobody else's.
    EXPECT_TRUE(enterRoom(*players[0], firstRoom, "ann"));
    EXPECT_TRUE(enterRoom(*players[1], firstRoom, "ben"));
    EXPECT_TRUE(enterRoom(*players[3], secondRoom, "dan"));
    // cat is a matched player with a room of her own, so this refusal shows that membership is
    // checked for each room.
    EXPECT_FALSE(enterRoom(*players[2], firstRoom, "cat")) << "a stranger entered a match room";

    auto& store = referee.stop();
    // Entries 0 and 2 stand for one match each; 1 and 3 are the same matches as seen by the
    // opponents.
    for (auto* match : {matches[0], matches[2]}) {
        auto stored = store.match(attribute(match, protocol::kId));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->breaker, attribute(match, protocol::kBreaker));
    }
}

TEST_F(RefereePairing, AWaitingPlayerWhoCancelsOrLeavesIsNotPaired) {
    RefereeRun referee(*server_, std::chrono::seconds(120));
    ASSERT_TRUE(referee.ok()) << referee.error();
    auto ann = signIn("ann");
    auto ben = signIn("ben");
    auto cat = signIn("cat");
    ASSERT_TRUE(ann && ben && cat);
    sendToReferee(*ann, *server_, "<seek xmlns='urn:cushion:referee:0' level='1'/>");
    // The cancel must find ann already waiting, so her seek has to be confirmed first.
    ASSERT_NE(ann->waitForPayload(protocol::kQueued, protocol::kNamespace), nullptr);
    sendToReferee(*ann, *server_, "<cancel xmlns='urn:cushion:referee:0'/>");
    ASSERT_NE(ann->waitForPayload(protocol::kCancelled, protocol::kNamespace), nullptr);

    // ben tells the referee it is there, seeks, and goes offline before anyone comes.
    ben->sendXml("<presence to='" + server_->refereeJid() + "'/>");
    // The presence has to go out before ben disconnects: an XMPP server reports a client's going
    // offline to those it sent presence to directly, and the referee is not otherwise a contact of
    // ben's.
    sendToReferee(*ben, *server_, "<seek xmlns='urn:cushion:referee:0' level='1'/>");
    ASSERT_NE(ben->waitForPayload(protocol::kQueued, protocol::kNamespace), nullptr);
    ben.reset();
    // cat must not seek until the queue is empty, or she could be paired with ben before his
    // leaving is noticed.
    ASSERT_TRUE(referee.waitUntilWaiting(0)) << "ben still waits after going offline";

    sendToReferee(*cat, *server_, "<seek xmlns='urn:cushion:referee:0' level='1'/>");
    ASSERT_NE(cat->waitForPayload(protocol::kQueued, protocol::kNamespace), nullptr);
    EXPECT_TRUE(referee.waitUntilWaiting(1)) << "cat was paired with someone who left";
    // The zero timeout adds no waiting: it looks for a match answer that has already arrived, for
    // ann, who cancelled, as well as for cat.
    for (auto* player : {ann.get(), cat.get()})
        EXPECT_EQ(player->waitForPayload(protocol::kMatch, protocol::kNamespace,
                                         std::chrono::milliseconds(0)),
                  nullptr);
}

}  // namespace
}  // namespace online_test
