/*
 * Checks how two signed-in clients carry a match over a link each: shots, rests, aims, chat
 * phrases, rematches and leaves. The fixture first has one player invite the other, and the
 * agreement builds each side's link and hooks it to its client's match messages. Real messages are
 * sent by one link and heard by the other while both clients are pumped. Hostile or repeated ones
 * skip the server and go straight into a client's stanza handler. What a side accepted ends up in
 * its vectors, and refusals show as nothing added or as a log line.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client_support.h"
#include "online/MatchLink.h"
#include "online/MatchProtocol.h"

using online::Invitations;
using online::MatchLink;
using online::OnlineClient;
using online::Stanza;

namespace {

/// Two signed-in players who agreed a match by invitation, each with the match's link wired
/// into its client as the game wires it, and what each side heard, in order.
class MatchLinks : public client_test::ClientSuite {
protected:
    // One player's end of the match. The link sends through a reference to the client, so the
    // client is declared first: members are destroyed in reverse order, and the link goes before
    // what it refers to.
    struct Side {
        std::unique_ptr<OnlineClient> client;
        std::unique_ptr<MatchLink> link;
        std::vector<MatchLink::Shot> shots;
        std::vector<MatchLink::Rest> rests;
        std::vector<MatchLink::Aim> aims;
        std::vector<int> chats;
    };

    void SetUp() override {
        ClientSuite::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be checked here
        // before any client is signed in.
        if (IsSkipped()) return;
        host_.client = signedIn("matchhost");
        guest_.client = signedIn("matchguest");
        // Both handlers must be in place before the invitation goes out, because the agreement is
        // what creates the links. The captured pointers stay good because both sides are members
        // of the fixture.
        for (Side* s : {&host_, &guest_})
            s->client->invitations().onAgreed = [this, s](const Invitations::Answer& a) {
                OnlineClient& c = *s->client;
                // The clock is handed over as a function that reads wall_ at each call, so a test
                // moves the link's time just by assigning to it.
                s->link = std::make_unique<MatchLink>([&c](Stanza m) { c.link().send(m); }, a.peer,
                                                      [this] { return wall_; });
                s->link->onShot = [s](const MatchLink::Shot& shot) { s->shots.push_back(shot); };
                s->link->onRest = [s](const MatchLink::Rest& rest) { s->rests.push_back(rest); };
                s->link->onAim = [s](const MatchLink::Aim& aim) { s->aims.push_back(aim); };
                s->link->onChat = [s](int id) { s->chats.push_back(id); };
                // Set last, once the link and its callbacks exist, since the handler dereferences
                // the link for each message it is given.
                c.matchmaking().matchMessages = [s](const Stanza& m) { return s->link->handle(m); };
            };
        const std::string id = host_.client->invitations().invite(guest_.client->jid(), now_);
        // The guest can only accept an invitation that has arrived, so both clients are pumped
        // until it is pending.
        ASSERT_TRUE(both([&] { return !guest_.client->invitations().pending().empty(); }));
        guest_.client->invitations().accept(id);
        // Each side hears of the agreement in its own time. The tests use both links without
        // checking them, so set-up fails here if either is not built.
        ASSERT_TRUE(both([&] { return host_.link && guest_.link; }));
    }
    // Pumps the two clients together until the condition holds, as one side's message needs the
    // other side running to be heard.
    bool both(const std::function<bool()>& done) {
        return until({host_.client.get(), guest_.client.get()}, done);
    }

    /// A stanza as `from` would send it to `to`'s account, handed straight to `to`'s client.
    void deliverForged(Side& to, const std::string& from, Stanza payload) {
        // The made-up resource differs from the one the opponent signed in with, yet the tests
        // expect such messages to count as the opponent's: the account decides, not the session.
        Stanza m("message");
        m.set("from", from + "/forged").set("to", to.client->jid()).set("type", "chat");
        m.add(std::move(payload));
        // The client handles the stanza within this call, so callers can check the outcome at once
        // without pumping.
        to.client->handle({online::XmppLink::Event::Kind::stanza, {}, m}, now_);
    }

    Side host_, guest_;
    double wall_ = 0;  ///< the links' wall clock, in seconds
};

TEST_F(MatchLinks, EveryShotAndItsRestReachTheOtherDeviceInOrder) {
    // Turns alternate: the host breaks, then the sides swap after every shot, and the fourth
    // shot is played from hand.
    Side* sides[] = {&host_, &guest_};
    for (int turn = 0; turn < 6; ++turn) {
        // Each side watches every second turn, so after turn t the watcher has heard t / 2 + 1
        // shots: on turn 2 the guest hears its second, on turn 5 the host its third.
        Side& shooter = *sides[turn % 2];
        Side& watcher = *sides[1 - turn % 2];
        // The leading 0 is no real number: the link assigns one and returns it from sendShot. The
        // aim is deliberately not of unit length.
        MatchLink::Shot shot{0,           3.0 + turn, -4.0, 5 * (turn + 1), {-0.5, 0.25, 0.125},
                             std::nullopt};
        if (turn == 3) shot.cueBallInHand = MatchLink::Point{-2.5, 0.125, 1.75};
        shot.cuePower = 2 * turn;
        const long seq = shooter.link->sendShot(shot);
        // Both sides share one count. The guest's first shot, on turn 1, is number 2 because its
        // link has counted the host's break.
        EXPECT_EQ(seq, turn + 1);
        ASSERT_TRUE(both([&] { return watcher.shots.size() == size_t(turn / 2 + 1); }));
        const MatchLink::Shot& heard = watcher.shots.back();
        EXPECT_EQ(heard.seq, seq);
        // The aim arrives scaled to length 1: on turn 0, (3, -4) is heard as (0.6, -0.8). The
        // tolerance allows for rounding in the division.
        EXPECT_NEAR(heard.aimX, (3.0 + turn) / std::hypot(3.0 + turn, 4.0), 1e-12);
        EXPECT_NEAR(std::hypot(heard.aimX, heard.aimY), 1, 1e-12);
        EXPECT_EQ(heard.strength, shot.strength);
        EXPECT_EQ(heard.cuePower, 2 * turn);
        EXPECT_EQ(heard.spin.x, -0.5);
        EXPECT_EQ(heard.spin.z, 0.125);
        EXPECT_EQ(heard.cueBallInHand.has_value(), turn == 3);
        if (turn == 3) {
            EXPECT_EQ(heard.cueBallInHand->z, 1.75);
        }

        // Here too the 0 is filled in by the link, with the number of the shot just sent. The
        // scratch flag and message go out on turn 1 and the potted flag on turn 2, so a mix-up of
        // the two flags would show.
        shooter.link->sendRest({0,
                                turn == 5 ? "levelWon" : "foul_no_rail",
                                {{0, {1.0 / 3, 0.125, -turn * 0.1}}, {7, {-9.5, 0.125, 2}, true}},
                                5 - turn,
                                turn == 1 ? "You poted cue ball" : "",
                                turn == 2,
                                turn == 1});
        ASSERT_TRUE(both([&] { return watcher.rests.size() == size_t(turn / 2 + 1); }));
        const MatchLink::Rest& rest = watcher.rests.back();
        EXPECT_EQ(rest.seq, seq);
        ASSERT_EQ(rest.balls.size(), 2u);
        // Positions go as the shortest text that reads back to the same double: exact.
        EXPECT_EQ(rest.balls[0].position.x, 1.0 / 3);
        EXPECT_EQ(rest.balls[1].number, 7);
        EXPECT_TRUE(rest.balls[1].potted);
        EXPECT_FALSE(rest.balls[0].potted);
        EXPECT_EQ(rest.lives, 5 - turn);
        EXPECT_EQ(rest.message, turn == 1 ? "You poted cue ball" : "");
        EXPECT_EQ(rest.potted, turn == 2);
        EXPECT_EQ(rest.scratch, turn == 1);
        EXPECT_EQ(watcher.link->lastShot(), seq);
    }
    // The host last watched turn 5, the one turn with a won level; the guest last watched turn 4.
    EXPECT_EQ(host_.rests.back().verdict, "levelWon");
    EXPECT_EQ(guest_.rests.back().verdict, "foul_no_rail");
}

TEST_F(MatchLinks, TheShootersAimIsShownAtAFewUpdatesASecond) {
    // Sixty frames of aiming over one second of the game clock.
    for (int frame = 0; frame < 60; ++frame) host_.link->sendAim(1, frame * 0.01, frame / 60.0);
    run({host_.client.get(), guest_.client.get()}, 0.5);
    ASSERT_EQ(guest_.aims.size(), size_t(online::match::kAimPerSecond));
    // An aim carries the number of the shot being prepared, which is 1 before any shot is played.
    EXPECT_EQ(guest_.aims[0].seq, 1);
    EXPECT_GT(guest_.aims.back().aimY, guest_.aims.front().aimY);
}

TEST_F(MatchLinks, AForgedOrOutOfOrderShotIsIgnored) {
    const std::string stranger = "mallory@" + server_->domain();
    const auto shot = [](const char* seq, const char* power) {
        Stanza p(online::match::kShot, online::match::kNamespace);
        p.set("seq", seq).set("dx", "1").set("dy", "0").set("power", power).set("cue", "3");
        p.set("sx", "0").set("sy", "0").set("sz", "0");
        return p;
    };
    struct Case {
        const char* why;
        bool fromStranger;
        Stanza payload;
    };
    Stanza longOne = shot("1", "20");
    longOne.set("pad", std::string(online::match::kMaxPayloadBytes, 'a'));
    Stanza inHandOff = shot("1", "20");
    inHandOff.set("cx", "1e9").set("cy", "0").set("cz", "0");
    // dy is already 0 in the base shot, so clearing dx leaves an aim with no direction to scale.
    Stanza noAim = shot("1", "20");
    noAim.set("dx", "0");
    Stanza cueTooStrong = shot("1", "20");
    cueTooStrong.set("cue", "101");
    const Case cases[] = {
        {"from someone else", true, shot("1", "20")},
        {"ahead of its turn", false, shot("2", "0.5")},
        {"no number", false, shot("one", "0.5")},
        {"strength out of range", false, shot("1", "51")},
        {"strength not whole", false, shot("1", "2.5")},
        {"strength not a number", false, shot("1", "nan")},
        {"too long", false, longOne},
        {"cue ball off the table", false, inHandOff},
        {"no aim", false, noAim},
        {"cue power out of range", false, cueTooStrong},
    };
    for (const Case& c : cases)
        deliverForged(guest_, c.fromStranger ? stranger : host_.client->jid(), c.payload);
    EXPECT_TRUE(guest_.shots.empty());
    // A refused shot must not use up its number, or the real shot 1 below would be turned away as
    // already taken.
    EXPECT_EQ(guest_.link->lastShot(), 0);

    // The real shot still comes through, once, even when the server hands it over twice.
    deliverForged(guest_, host_.client->jid(), shot("1", "20"));
    deliverForged(guest_, host_.client->jid(), shot("1", "20"));
    ASSERT_EQ(guest_.shots.size(), 1u);
    // A rest for a shot not played, or with a ball twice, is no rest.
    Stanza rest(online::match::kRest, online::match::kNamespace);
    rest.set("seq", "1").set("verdict", "pot").set("lives", "4");
    // The attributes chained after add belong to the new ball, not to the rest.
    rest.add(Stanza("ball")).set("n", "3").set("x", "0").set("y", "0").set("z", "0");
    Stanza twice = rest;
    twice.add(Stanza("ball")).set("n", "3").set("x", "1").set("y", "0").set("z", "0");
    Stanza early = rest;
    early.set("seq", "2");
    Stanza noLives(online::match::kRest, online::match::kNamespace);
    noLives.set("seq", "1").set("verdict", "pot");
    Stanza badFlag = rest;
    badFlag.set("scratch", "yes");
    deliverForged(guest_, host_.client->jid(), twice);
    deliverForged(guest_, host_.client->jid(), early);
    deliverForged(guest_, host_.client->jid(), noLives);
    deliverForged(guest_, host_.client->jid(), badFlag);
    EXPECT_TRUE(guest_.rests.empty());
    // The same rest is taken now, which shows that the four refused ones did not count as the rest
    // of shot 1.
    deliverForged(guest_, host_.client->jid(), rest);
    EXPECT_EQ(guest_.rests.size(), 1u);
}

TEST_F(MatchLinks, AChatPhraseComesThroughAtMostOnceASecond) {
    engine::LogCapture log;
    const std::string host = online::bareJid(host_.client->jid());
    // Taken with the wall clock at 0, which starts the one-second wait that the phrase at 0.5 runs
    // into.
    host_.link->sendChat(3);
    ASSERT_TRUE(both([&] { return !guest_.chats.empty(); }));
    EXPECT_EQ(log.count("online: chat 3 from " + host), 1);

    const auto chat = [](const char* id) {
        Stanza p(online::match::kChat, online::match::kNamespace);
        p.set("id", id);
        return p;
    };
    // Half a second after the first phrase, then once the second is over.
    wall_ = 0.5;
    deliverForged(guest_, host, chat("4"));
    EXPECT_EQ(log.count("online: match chat ignored: less than 1 s after the last"), 1);
    wall_ = 2;
    // Five bad ids here and one payload with no id below make the six refusals counted.
    for (const char* bad : {"-1", "8", "2.5", "one", ""}) deliverForged(guest_, host, chat(bad));
    deliverForged(guest_, host, Stanza(online::match::kChat, online::match::kNamespace));
    EXPECT_EQ(log.count("online: match chat ignored: a phrase id missing or out of range"), 6);
    deliverForged(guest_, host, chat("5"));  // a phrase not taken holds up none
    wall_ = 2.5;
    deliverForged(guest_, host, chat("6"));
    // Phrase 5 was taken at 2, so 6 at 2.5 is too soon and 7 at 3 is just in time: a full second
    // is enough, and the refused phrase did not restart the wait.
    wall_ = 3;
    deliverForged(guest_, host, chat("7"));
    EXPECT_EQ(guest_.chats, (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(log.count("online: match chat ignored: less than 1 s after the last"), 2);

    // The bound is one past the last phrase, so ids run from 0 to 7. The sender checks it as well
    // and sends nothing.
    host_.link->sendChat(online::match::kMaxPhrase);
    EXPECT_EQ(log.count("online: no chat phrase 8; nothing sent"), 1);
}

TEST_F(MatchLinks, ARematchOrALeaveIsTakenOnceAMatchAndOnlyFromTheOpponent) {
    engine::LogCapture log;
    std::vector<long> rematches, leaves;
    guest_.link->onRematch = [&](long seq) { rematches.push_back(seq); };
    guest_.link->onLeave = [&](long seq) { leaves.push_back(seq); };
    // One shot has to be played first, as a rematch or leave names the last shot and 0 is not a
    // good number.
    host_.link->sendShot({0, 1.0, 0.0, 20, {}, std::nullopt});
    ASSERT_TRUE(both([&] { return guest_.shots.size() == 1; }));
    host_.link->sendRematch();
    host_.link->sendLeave();
    ASSERT_TRUE(both([&] { return !rematches.empty() && !leaves.empty(); }));

    const std::string host = online::bareJid(host_.client->jid());
    const std::string stranger = "mallory@" + server_->domain();
    const auto after = [](const char* name, const char* seq) {
        Stanza p(name, online::match::kNamespace);
        // An empty string stands for leaving the attribute out, which is refused for the same
        // reason as a 0.
        if (*seq) p.set("seq", seq);
        return p;
    };
    struct Case {
        const char* seq;
        bool fromStranger;
        std::string why;
    };
    // The guest has already taken a real rematch and leave, so even the right number is refused
    // now. The expected reasons also fix the order of the checks: a wrong sender or number is
    // named before the repeat is.
    const Case cases[] = {
        {"1", false, "a second one for this match"},
        {"1", true, "from " + stranger + "/forged, not the opponent"},
        {"2", false, "after shot 2, not shot 1, the last"},
        {"0", false, "no good sequence number"},
        {"", false, "no good sequence number"},
    };
    for (const char* name : {online::match::kRematch, online::match::kLeave}) {
        for (const Case& c : cases) {
            const std::string line = std::string("online: match ") + name + " ignored: " + c.why;
            // Two cases give the same reason, so each is checked as one more line than before, not
            // as a total.
            const int before = log.count(line);
            deliverForged(guest_, c.fromStranger ? stranger : host, after(name, c.seq));
            EXPECT_EQ(log.count(line), before + 1) << line;
        }
    }
    EXPECT_EQ(rematches, std::vector<long>{1});
    EXPECT_EQ(leaves, std::vector<long>{1});
    EXPECT_EQ(log.count("online: rematch from " + host + " after shot 1"), 1);
}

}  // namespace
