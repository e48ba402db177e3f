// Stakes as a player meets them, against the suite's server and a referee: the game runs
// headless in this process, its friends window driven by taps, and a second device is a game
// client of the test's. What the referee opens, refuses and pays is checked on both sides.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/app/LaunchOptions.h"
#include "engine/prefs/PrefsStore.h"
#include "game/frontend_support.h"
#include "helpers/Harness.h"
#include "localization/Localization.h"
#include "match_support.h"
#include "online/OnlineSession.h"
#include "online/OnlineWallet.h"
#include "online/referee_support.h"
#include "scenes/GameSetup.h"
#include "screen/OnlineMatch.h"

namespace {

using frontend_support::click;
using frontend_support::find;
using frontend_support::textOf;
using online::Matchmaking;

// What both players own at the start of each test, as each test runs a referee with a new store.
constexpr int kStart = online::referee_protocol::kStartingCoins;

// Pairs the running game with a bare client. The game is driven by taps and read through its
// window, the other device through callbacks that fill the vectors below; frames() moves both
// forward together.
class StakesInTheGame : public match_test::MatchSuite {
protected:
    // The device and the game are taken down before the base suite cleans up what they were built
    // on.
    void TearDown() override {
        other_.reset();
        game_.reset();
        MatchSuite::TearDown();
    }

    /// This process's game signed in as a new player, with `levels` levels open, its friends
    /// window open; and the other device, signed in, whose matches and refusals are kept.
    void start(int levels) {
        // A referee must already be running when this is called, because the last step waits for
        // the balance that it sends.
        const std::string me = account("stakesme");
        engine::Runtime::Config config;
        // A preferences file of its own keeps the levels and sign-in of one player away from those
        // of another test.
        config.prefsPath = file(me + ".json");
        game_ = std::make_unique<testing_support::Harness>(config);
        frontend_support::resetRunState();
        frontend_support::registerGameIn("default");
        engine::PlayerPrefs::SetInt("firsttime", 1);
        // Set before the Menu scene loads, so that the scene starts with these levels open. The
        // highest of them is the level the game asks for when it seeks.
        engine::PlayerPrefs::SetInt("Levels", levels);
        OnlineSession::signInFromCommandLine(serverFlag(), me, passwordFile(me), true);
        ASSERT_EQ(client().status(), online::OnlineClient::Status::signedIn);
        game_->loadScene("Menu");
        game_->runFor(1.f);
        click(*game_, "FriendsButton");
        other_ = signedIn("stakesother");
        other_->matchmaking().onMatch = [this](const Matchmaking::Match& m) {
            otherMatches_.push_back(m);
        };
        other_->matchmaking().onRefused = [this](const Matchmaking::Refusal& r) {
            otherRefusals_.push_back(r);
        };
        // The window asks the referee for the balance when it opens.
        ASSERT_TRUE(frames([] {
            // Seeing the starting balance shows that the game, the server and the referee are all
            // talking before a test taps anything.
            return textOf(find("FriendsPanel"), "Balance") ==
                   Localization::Format("OnlineBalance", std::to_string(kStart));
        })) << "no balance shown";
    }
    // Usable once the game has signed in, since it dereferences the existing session.
    static online::OnlineClient& client() { return OnlineSession::existing()->client(); }

    /// Runs the game's frames and the other device until `done`; false after 20 s.
    bool frames(const std::function<bool()>& done) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the first frame, so a state already reached costs no
        // step.
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound) return false;
            game_->step();
            // start() calls this after making the other device, and a test may go on without it,
            // hence the check.
            if (other_) {
                // The other device runs on a clock of the test's own, moved on by 0.01 each round
                // whatever the real time taken. Invitations are sent with the same clock.
                now_ += 0.01;
                other_->poll(now_);
                other_->deliver(now_);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    /// Both devices are in the match the referee opened.
    bool bothInTheMatch() const {
        // The game's side is read from its current match and the other's from its callback, so
        // this holds once both have heard.
        return OnlineMatch::current() != nullptr && otherMatches_.size() == 1;
    }

    std::unique_ptr<testing_support::Harness> game_;
    std::unique_ptr<online::OnlineClient> other_;
    std::vector<Matchmaking::Match> otherMatches_;
    std::vector<Matchmaking::Refusal> otherRefusals_;
};

TEST_F(StakesInTheGame, TheStakeTappedIsTheStakeOfTheMatchTheRefereeOpensForPlaySomeone) {
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5));
    ASSERT_TRUE(referee.ok()) << referee.error();
    start(4);
    click(*game_, "Stake500");
    click(*game_, "PlaySomeoneButton");
    // The game must be waiting before the other device seeks, since the match's level is expected
    // to come from whoever waited longest.
    ASSERT_TRUE(
        frames([] { return client().matchmaking().state() == Matchmaking::State::waiting; }));
    EXPECT_EQ(textOf(find("FriendsPanel"), "StakeLine"),
              Localization::Format("StakeWaiting", "500"));
    // Seeks with level 1 while the game has 4 open, so the level checked below shows whose was
    // taken.
    other_->matchmaking().seek(1, 500);
    ASSERT_TRUE(frames([this] { return bothInTheMatch(); })) << "no match opened";
    const Matchmaking::Match& m = otherMatches_[0];
    EXPECT_EQ(m.stake, 500);
    EXPECT_EQ(m.coins, kStart - 500);
    EXPECT_EQ(m.opponentCoins, kStart - 500) << "the game's stake is held too";
    EXPECT_EQ(m.opponent, client().jid());
    // The game waited longest, so its level, the highest it has open, is the match's.
    EXPECT_EQ(m.level, 4);
    // The referee's message and the match the game actually started must agree on the level.
    EXPECT_EQ(OnlineMatch::current()->level(), 4);
}

// One row of the invitation test: the stake offered and whether a match should follow.
struct InvitationCase {
    int stake;
    bool opens;  ///< both balances cover it
};

class StakesInvitation : public StakesInTheGame,
                         public testing::WithParamInterface<InvitationCase> {};

// The other device invites, the game accepts by a tap, and each then asks the referee to open the
// match with the same terms. The referee has the last word: a stake beyond the balances can be
// offered and accepted, yet it is refused when the match is to open.
TEST_P(StakesInvitation, AnInvitationForAStakeOpensTheRefereesMatchOrIsRefusedWhenShort) {
    const InvitationCase c = GetParam();
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5));
    ASSERT_TRUE(referee.ok()) << referee.error();
    start(1);
    // The friend's device opens the match once agreed, as the game's own does.
    other_->invitations().onAgreed = [this](const online::Invitations::Answer& a) {
        other_->matchmaking().open(a.peer, a.stake, a.level);
    };
    // Invites for level 3 although the game has just level 1 open, so the level checked later must
    // have come from the invitation.
    other_->invitations().invite(client().jid(), now_, 3, c.stake);
    // The notice is expected to show the sender's name without the domain, followed by the stake.
    const std::string expected = online::jidNode(other_->jid()) + " " +
                                 Localization::Format("InvitationFrom", std::to_string(c.stake));
    ASSERT_TRUE(frames([&] {
        auto* notice = engine::GameObject::Find("Notice0");
        // The notice appears some frames after the invitation is sent, so its absence means
        // waiting on, not failure.
        return notice && textOf(*notice, "Text") == expected;
    })) << "the invitation does not show its stake";
    click(*game_, find(find("Notice0"), "AcceptButton"));
    if (c.opens) {
        ASSERT_TRUE(frames([this] { return bothInTheMatch(); })) << "no match opened";
        const Matchmaking::Match& m = otherMatches_[0];
        EXPECT_EQ(m.stake, c.stake);
        EXPECT_EQ(m.coins, kStart - c.stake);
        EXPECT_EQ(m.opponentCoins, kStart - c.stake);
        EXPECT_EQ(m.level, 3);
        EXPECT_EQ(m.breaker, other_->jid()) << "the inviter opened first";
        EXPECT_EQ(OnlineMatch::current()->level(), 3);
    } else {
        // The line names the stake and the balance, which is still kStart because a refused match
        // holds nothing.
        const std::string line =
            Localization::Format("RefusedCoins", std::to_string(c.stake), std::to_string(kStart));
        // Waits for both sides: the game shows its refusal in the window and the other device gets
        // its own through the callback.
        ASSERT_TRUE(frames([&] {
            return textOf(find("FriendsPanel"), "StakeLine") == line && !otherRefusals_.empty();
        })) << "no refusal shown";
        EXPECT_EQ(otherRefusals_[0].reason, online::referee_protocol::kRefusedCoins);
        // Gives the game another second, so that a match wrongly started after the refusal would
        // have time to appear.
        game_->runFor(1.f);
        EXPECT_EQ(OnlineMatch::current(), nullptr) << "no match starts";
        EXPECT_TRUE(otherMatches_.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Stakes, StakesInvitation,
                         testing::Values(InvitationCase{500, true}, InvitationCase{2000, false}),
                         [](const auto& info) {
                             // Names the cases Stake500 and Stake2000, so a failure tells which
                             // stake it was.
                             return "Stake" + std::to_string(info.param.stake);
                         });

// Covers the seek for anyone, where the refusal comes straight from the referee without an
// invitation before it.
TEST_F(StakesInTheGame, PlaySomeoneForAStakeTheBalanceCannotCoverShowsWhyAndStartsNothing) {
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5));
    ASSERT_TRUE(referee.ok()) << referee.error();
    start(1);
    click(*game_, "Stake2000");
    click(*game_, "PlaySomeoneButton");
    // Puts a second player after the same stake, so the absence of a match is not just for lack of
    // someone to play.
    other_->matchmaking().seek(1, 2000);
    const std::string line = Localization::Format("RefusedCoins", "2000", std::to_string(kStart));
    ASSERT_TRUE(frames([&] { return textOf(find("FriendsPanel"), "StakeLine") == line; }))
        << textOf(find("FriendsPanel"), "StakeLine");
    // The button being there again means the window has left its waiting state.
    EXPECT_TRUE(engine::GameObject::Find("PlaySomeoneButton")) << "ready to choose again";
    EXPECT_EQ(OnlineMatch::current(), nullptr);
    EXPECT_TRUE(otherMatches_.empty());
}

// Gives each client a preferences store on disk, so a test can compare what the wallet holds in
// memory with what the file keeps.
class ClientWallet : public client_test::ClientSuite {};

// Two devices, each with its own store on disk, play for a stake and both report: each keeps
// the referee's balance and the match's id, and the same result heard again changes nothing.
TEST_F(ClientWallet, ThePaidResultIsKeptOnDiskOnceOnEachDevice) {
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5));
    ASSERT_TRUE(referee.ok()) << referee.error();
    const std::string paths[] = {file("winner.prefs"), file("loser.prefs")};
    // Declared before the devices because each device keeps a plain pointer to its store; locals
    // are destroyed in reverse order, so the stores outlive them.
    std::unique_ptr<engine::PrefsStore> stores[2];
    std::unique_ptr<online::OnlineClient> devices[2];
    std::vector<Matchmaking::Match> matches[2];
    std::vector<Matchmaking::Recorded> results[2];
    for (int side : {0, 1}) {
        stores[side] = std::make_unique<engine::PrefsStore>(paths[side]);
        devices[side] = std::make_unique<online::OnlineClient>(endpoint(), stores[side].get());
        devices[side]->createAccount("wallet" + std::to_string(++accounts_), "password-1");
        // Each device is signed in before the next is made, so both are ready when the seeking
        // begins.
        ASSERT_TRUE(until({devices[side].get()}, [&] {
            return devices[side]->status() == online::OnlineClient::Status::signedIn;
        }));
        devices[side]->matchmaking().onMatch = [&, side](const Matchmaking::Match& m) {
            matches[side].push_back(m);
        };
        devices[side]->matchmaking().onRecorded = [&, side](const Matchmaking::Recorded& r) {
            results[side].push_back(r);
        };
    }
    online::OnlineClient& winner = *devices[0];
    online::OnlineClient& loser = *devices[1];
    winner.matchmaking().seek(1, 500);
    ASSERT_TRUE(until({&winner, &loser},
                      [&] { return winner.matchmaking().state() == Matchmaking::State::waiting; }));
    loser.matchmaking().seek(1, 500);
    ASSERT_TRUE(
        until({&winner, &loser}, [&] { return !matches[0].empty() && !matches[1].empty(); }));
    const std::string id = matches[0][0].id;
    // The loser names the winner too, so the two reports agree and the result need not wait for a
    // time limit.
    for (auto* device : {&winner, &loser}) device->matchmaking().report(id, winner.jid(), 9);
    ASSERT_TRUE(
        until({&winner, &loser}, [&] { return !results[0].empty() && !results[1].empty(); }));

    // The winner is 500 up and the loser 500 down, the stake having been taken from both when the
    // match opened.
    const long long expected[] = {kStart + 500, kStart - 500};
    for (int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "winner" : "loser");
        EXPECT_EQ(devices[side]->matchmaking().wallet().coins(), expected[side]);
        // Takes the file's bytes as they are after the first result, to be compared once the
        // repeat has been handled.
        std::ifstream in(paths[side], std::ios::binary);
        std::stringstream before;
        before << in.rdbuf();

        // The server may hand a result over again (after signing in anew): the same figures
        // from the referee's address change nothing, on screen or on disk.
        const Matchmaking::Recorded& r = results[side][0];
        // Repeats the result for the same match but with a balance one coin higher. Were it
        // applied, the wallet would be off by one and the file would differ; an exact copy could
        // be applied twice without showing.
        online::Stanza again("message");
        again.set("from", "referee." + server_->domain());
        again.add(online::Stanza("recorded", online::referee_protocol::kNamespace))
            .set("match", r.matchId)
            .set("winner", r.winner)
            .set("rule", r.rule)
            .set("payout", std::to_string(r.payout))
            .set("coins", std::to_string(r.coins + 1))
            .set("opponentCoins", std::to_string(r.opponentCoins));
        // Hands the stanza to the client directly, as if it had come from the link, so it has been
        // handled when the call returns and no waiting is needed.
        devices[side]->handle({online::XmppLink::Event::Kind::stanza, {}, again}, now_);
        // The callback must stay silent as well, or the game would show the same result twice.
        EXPECT_EQ(results[side].size(), 1u);
        EXPECT_EQ(devices[side]->matchmaking().wallet().coins(), expected[side]);
        std::ifstream reread(paths[side], std::ios::binary);
        std::stringstream after;
        after << reread.rdbuf();
        EXPECT_EQ(after.str(), before.str());
    }
    // The devices go first, as they still point to the stores that are closed next.
    for (auto& d : devices) d.reset();
    for (int side : {0, 1}) {
        stores[side].reset();
        // A new store opened on the same path, after the old one is gone, so these values can come
        // from the file alone.
        const engine::PrefsStore kept(paths[side]);
        EXPECT_EQ(kept.getInt(online::OnlineWallet::kCoinsKey), expected[side]);
        // The id of the settled match is kept beside the balance, so both survive closing the
        // client.
        EXPECT_EQ(kept.getString(online::OnlineWallet::kLastMatchKey), id);
        EXPECT_FALSE(kept.hasKey("Coins")) << "the offline coins are not online play's";
    }
}

}  // namespace
