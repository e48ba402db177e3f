/*
 * Checks how a client gets a match from the referee: two seekers must be told of the same one, and
 * an offer sent by another player must be dropped. The first test runs a real referee beside the
 * server; the second needs none, since its offer is forged. Both watch the onMatch callback, which
 * has to be set before the step that may trigger it.
 */
#include <vector>

#include "client_support.h"
#include "online/referee_support.h"

using online::Matchmaking;

namespace {

class ClientMatchmaking : public client_test::ClientSuite {};

TEST_F(ClientMatchmaking, TwoPlayersWhoAskToPlaySomeoneMeetInOneMatch) {
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5));
    ASSERT_TRUE(referee.ok()) << referee.error();
    auto first = signedIn("seeker");
    auto second = signedIn("seeker");
    std::vector<std::pair<online::OnlineClient*, Matchmaking::Match>> matches;
    for (auto* c : {first.get(), second.get()})
        c->matchmaking().onMatch = [&matches, c](const Matchmaking::Match& m) {
            // The two reports may come in either order, so each is kept with the client that
            // received it.
            matches.push_back({c, m});
        };

    first->matchmaking().seek(3);
    // The first seeker must be waiting before the second asks. Otherwise either could count as the
    // longest waiting, and the level could come out as 5 instead of 3.
    ASSERT_TRUE(until({first.get(), second.get()},
                      [&] { return first->matchmaking().state() == Matchmaking::State::waiting; }));
    second->matchmaking().seek(5);
    ASSERT_TRUE(until({first.get(), second.get()}, [&] { return matches.size() == 2; }));

    // Sorts the reports by client: a is what the first seeker was told, b what the second was
    // told, whichever arrived first.
    const auto& a = matches[0].first == first.get() ? matches[0].second : matches[1].second;
    const auto& b = matches[0].first == first.get() ? matches[1].second : matches[0].second;
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.room, b.room);
    EXPECT_EQ(a.opponent, second->jid());
    EXPECT_EQ(b.opponent, first->jid());
    EXPECT_EQ(a.breaker, b.breaker);
    // The one who waited longest chose the level.
    EXPECT_EQ(a.level, 3);
    EXPECT_EQ(b.level, 3);
}

TEST_F(ClientMatchmaking, AMatchOfferFromAnyoneButTheRefereeIsIgnored) {
    auto player = signedIn("seeker");
    auto stranger = signedIn("stranger");
    bool offered = false;
    player->matchmaking().onMatch = [&](const Matchmaking::Match&) { offered = true; };
    // Built by hand in the form of a referee's offer and sent straight over the stranger's link,
    // so only its sender gives it away.
    online::Stanza forged("message");
    forged.set("to", player->jid());
    forged.add(online::Stanza("match", "urn:cushion:referee:0"))
        .set("id", std::string(32, 'a'))
        .set("room", "x@rooms.cushion.localhost")
        .set("opponent", stranger->jid())
        .set("breaker", stranger->jid())
        .set("level", "1");
    // The capture has to exist before the message goes out, or the line awaited below could be
    // missed.
    engine::LogCapture log;
    stranger->link().send(forged);
    // The logged line proves that the message arrived and was looked at. Without this wait the
    // check below would pass simply because nothing had come yet.
    ASSERT_TRUE(until({player.get(), stranger.get()},
                      [&] { return log.contains("referee message from"); }));
    EXPECT_FALSE(offered);
}

}  // namespace
