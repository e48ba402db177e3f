#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "client_support.h"
#include "engine/prefs/PrefsStore.h"
#include "helpers/GameRun.h"
#include "helpers/Harness.h"
#include "online/MatchProtocol.h"
#include "online/OnlineSession.h"
#include "online/OnlineWallet.h"
#include "referee_support.h"
#include "screen/OnlineMatch.h"
#include "screen/WinnerScreen.h"

// A match that loses a device and goes on: a session the server ended, a game killed in the
// middle of a shot and started again, and a side that stays away past the forfeit bound.

namespace {

using testing_support::GameRun;
using testing_support::runGame;
using Clock = std::chrono::steady_clock;

/// A game process whose output is read as it comes, so that the test can act in the middle
/// of its match; it can be killed as a phone's system kills an app.
class LiveGame {
public:
    explicit LiveGame(const std::string& args) {
        // exec keeps the shell's pid, so the pid read back is the game's own.
        const std::string command =
            "echo $$; exec " + std::string(CUSHION_BINARY_PATH) + " " + args + " 2>&1";
        pipe_ = popen(command.c_str(), "r");
        char line[32] = {};
        if (pipe_ && std::fgets(line, sizeof line, pipe_)) pid_ = std::atoi(line);
    }
    ~LiveGame() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        if (pipe_) pclose(pipe_);
    }
    /// Reads until the output holds `pattern` after `from`; false at its end or after `bound`.
    bool readUntil(const std::regex& pattern,
                   std::chrono::milliseconds bound = std::chrono::seconds(60)) {
        const auto end = Clock::now() + bound;
        std::smatch m;
        while (!std::regex_search(output_.cbegin() + long(searched_), output_.cend(), m, pattern)) {
            if (Clock::now() > end || !readSome(end)) return false;
        }
        searched_ += std::size_t(m.position(0) + m.length(0));
        return true;
    }
    /// Stops and goes on, as a phone's system freezes an app in the background.
    void pause() { ::kill(pid_, SIGSTOP); }
    void carryOn() { ::kill(pid_, SIGCONT); }
    void kill() {
        ::kill(pid_, SIGKILL);
        finish();
    }
    /// Reads to the end (a minute at most) and returns all the output.
    const std::string& finish() {
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (pipe_ && readSome(end)) {
        }
        if (pipe_ && Clock::now() > end) ::kill(pid_, SIGKILL);
        if (pipe_) pclose(pipe_);
        pipe_ = nullptr;
        pid_ = -1;
        return output_;
    }
    const std::string& output() const { return output_; }

private:
    FILE* pipe_ = nullptr;
    pid_t pid_ = -1;
    std::string output_;
    std::size_t searched_ = 0;

    bool readSome(Clock::time_point end) {
        if (!pipe_) return false;
        pollfd fd{fileno(pipe_), POLLIN, 0};
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (poll(&fd, 1, int(std::max<long>(wait.count(), 0))) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, std::size_t(n));
        return true;
    }
};

/// What one run of a side said about its match.
struct Said {
    std::string outcome;
    long shots = -1;
    std::string table;  ///< where the balls lay at the end
    double largestDifference = 0;
    explicit Said(const std::string& output) {
        std::smatch m;
        static const std::regex result("online match [0-9]+ (won|lost|unfinished) shots ([0-9]+)");
        if (std::regex_search(output, m, result)) {
            outcome = m[1];
            shots = std::stol(m[2]);
        }
        static const std::regex end("online: the table at the end: ([^\n]*)");
        if (std::regex_search(output, m, end)) table = m[1];
        static const std::regex difference("online: largest difference ([-+.e0-9]+)");
        for (std::sregex_iterator i(output.begin(), output.end(), difference), e; i != e; ++i)
            largestDifference = std::max(largestDifference, std::stod((*i)[1]));
    }
};

/// The lines about losing and regaining the other device, for the test's own output.
void printResumeLines(const char* side, const std::string& output) {
    static const std::regex line(
        "online: (link lost|a new session|synced|shot [0-9]+ of|.* asks where|back into|"
        "the saved match|match (won|lost|left))[^\n]*");
    for (std::sregex_iterator i(output.begin(), output.end(), line), e; i != e; ++i)
        std::printf("  %s: %s\n", side, i->str().c_str());
}

std::string logText(const testing_support::Harness& h) {
    std::string text;
    for (const std::string& line : h.log().lines()) text += line + "\n";
    return text.substr(text.size() > 6000 ? text.size() - 6000 : 0);
}

class MatchResume : public client_test::ClientSuite {
protected:
    std::string account(const std::string& name) {
        const std::string account = name + std::to_string(++accounts_);
        EXPECT_TRUE(server_->registerAccount(account, "resume-password-1"));
        return account;
    }
    std::string flags(const std::string& account) {
        return "--headless --no-ads --server 127.0.0.1:" + std::to_string(server_->clientPort()) +
               "@" + server_->domain() + " --account " + account + " --password-file " +
               file(account + ".pw", "resume-password-1\n") + " --prefs " + file(account + ".json");
    }
    /// Soft shots away from the rack: nothing is potted and every shot costs a life, so the
    /// match runs until the level's lives are out, whichever side plays which shot.
    /// With `longSecond` this side's second shot is struck hard, so its balls roll for seconds.
    std::string shots(bool longSecond = false) {
        std::string shots;
        for (int i = 0; i < 16; ++i)
            shots += "shot " + std::to_string(170 + 2 * i) + (longSecond && i == 1 ? " 50" : " 4") +
                     " 0\n";
        return " --input " + file("shots-" + std::to_string(++scripts_), shots);
    }
    static void expectTheSameEnd(const Said& host, const Said& guest, const std::string& log) {
        std::printf("%ld shots, the host %s; largest difference before a snap %g\n", host.shots,
                    host.outcome.c_str(),
                    std::max(host.largestDifference, guest.largestDifference));
        EXPECT_EQ(std::set<std::string>({host.outcome, guest.outcome}),
                  std::set<std::string>({"won", "lost"}))
            << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
        EXPECT_EQ(host.shots, guest.shots);
        EXPECT_FALSE(host.table.empty());
        EXPECT_EQ(host.table, guest.table);
        EXPECT_LT(host.largestDifference, 0.001);
        EXPECT_LT(guest.largestDifference, 0.001);
    }
    int scripts_ = 0;
};

TEST_F(MatchResume, ASessionTheServerEndedComesBackAndTheMatchPlaysToItsEnd) {
    const std::string guestName = account("guest");
    const std::string hostName = account("host");
    auto host = std::async(std::launch::async,
                           [&, args = flags(hostName) + " --invite " + guestName + " --level 19" +
                                      shots()] { return runGame(args); });
    LiveGame guest(flags(guestName) + " --accept" + shots());
    ASSERT_TRUE(guest.readUntil(std::regex("online: shot 3 played"))) << guest.output();
    // Frozen while the server ends its session, the guest finds its stream gone when it wakes.
    guest.pause();
    const bool kicked = server_->kickUser(guestName);
    guest.carryOn();
    ASSERT_TRUE(kicked);
    const Said guestSaid(guest.finish());
    const GameRun hostRun = host.get();
    const Said hostSaid(hostRun.output);
    printResumeLines("host", hostRun.output);
    printResumeLines("guest", guest.output());
    expectTheSameEnd(hostSaid, guestSaid, guest.output());
    EXPECT_NE(guest.output().find("online: a new session in the match against"), std::string::npos)
        << guest.output();
    EXPECT_NE(guest.output().find("online: shot 4 "), std::string::npos);
}

TEST_F(MatchResume, AGameKilledInTheMiddleOfAShotGoesBackIntoItsMatch) {
    const std::string guestName = account("guest");
    const std::string hostName = account("host");
    LiveGame host(flags(hostName) + " --invite " + guestName + " --level 19" + shots());
    const std::string guestFlags = flags(guestName) + " --accept" + shots(true);
    {
        // Killed in the middle of its hard shot: frozen as it strikes, then let run a few
        // milliseconds at a time until the other side has the shot, far too little for its
        // balls to come to rest.
        LiveGame guest(guestFlags);
        ASSERT_TRUE(guest.readUntil(std::regex("online: shot 4 sent"))) << guest.output();
        guest.pause();
        for (int i = 0; i < 100 && !host.readUntil(std::regex("online: shot 4 played"),
                                                   std::chrono::milliseconds(200));
             ++i) {
            guest.carryOn();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            guest.pause();
        }
        guest.kill();
        EXPECT_NE(host.output().find("online: shot 4 played"), std::string::npos);
        EXPECT_EQ(guest.output().find("online: shot 4 done"), std::string::npos)
            << "the shot came to rest before the kill";
    }
    const std::string prefs = file(guestName + ".json");
    {
        std::ifstream saved(prefs);
        const std::string text((std::istreambuf_iterator<char>(saved)), {});
        EXPECT_NE(text.find(OnlineMatch::kSavedMatchKey), std::string::npos) << text;
    }
    auto rerun = std::async(std::launch::async, [&] { return runGame(guestFlags); });
    const GameRun hostRun{0, host.finish()};
    const GameRun again = rerun.get();
    const Said hostSaid(hostRun.output), guestSaid(again.output);
    printResumeLines("host", hostRun.output);
    printResumeLines("guest again", again.output);
    expectTheSameEnd(hostSaid, guestSaid, again.output + hostRun.output);
    EXPECT_NE(again.output.find("online: back into the match against"), std::string::npos);
    EXPECT_NE(again.output.find("online: synced to the position after shot"), std::string::npos);
    // The killed shot's rest never came: the other side drops it and it is struck again.
    EXPECT_NE(hostRun.output.find("is dropped; it is played again from shot 3"), std::string::npos);
    // Over, the match is no longer kept.
    engine::PrefsStore store(prefs);
    EXPECT_EQ(store.getString(OnlineMatch::kSavedMatchKey, "absent"), "");
}

TEST_F(MatchResume, ASavedMatchPastTheForfeitBoundIsClearedAtTheSignIn) {
    const std::string name = account("late");
    const std::string prefs = file(name + ".json");
    {
        engine::PrefsStore store(prefs);
        const double longAgo =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count() -
            OnlineMatch::kForfeitSeconds - 5;
        store.setString(OnlineMatch::kSavedMatchKey,
                        "{\"peer\":\"someone@" + server_->domain() + "\",\"account\":\"" + name +
                            "@" + server_->domain() +
                            "\",\"level\":3,\"breaks\":true,\"match\":\"\",\"stake\":0,\"seen\":" +
                            std::to_string(longAgo) + "}");
    }
    const GameRun run = runGame(flags(name) + " --seconds 1");
    EXPECT_NE(run.output.find("online: the saved match against someone@"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("online: back into the match"), std::string::npos);
    engine::PrefsStore store(prefs);
    EXPECT_EQ(store.getString(OnlineMatch::kSavedMatchKey, "absent"), "");
}

/// The side that stayed, played by the game itself in this process; the other side is a bare
/// client that goes away.
TEST_F(MatchResume, ASideAwayPastTheBoundForfeitsAndTheSideThatStayedIsShownItsWin) {
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5),
                                    std::chrono::milliseconds(1500));
    ASSERT_TRUE(referee.ok()) << referee.error();
    testing_support::Harness h;
    h.loadGameScene("Menu");
    const std::string me = account("stayer");
    online::OnlineClient& game = OnlineSession::instance(endpoint()).client();
    game.signIn(me, "resume-password-1");
    const auto frames = [&](const std::function<bool()>& done, online::OnlineClient* other) {
        const auto bound = Clock::now() + std::chrono::seconds(20);
        while (!done() && Clock::now() < bound) {
            h.step();
            if (other) {
                now_ += 0.01;
                other->poll(now_);
                other->deliver(now_);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(
        frames([&] { return game.status() == online::OnlineClient::Status::signedIn; }, nullptr));
    auto away = signedIn("goer");
    game.matchmaking().seek(1, 100);
    ASSERT_TRUE(
        frames([&] { return game.matchmaking().state() == online::Matchmaking::State::waiting; },
               away.get()));
    away->matchmaking().seek(1, 100);
    ASSERT_TRUE(frames([&] { return OnlineMatch::current() != nullptr; }, away.get()));

    away.reset();  // the other device is gone without a word
    ASSERT_TRUE(frames(
        [&] {
            const OnlineMatch* m = OnlineMatch::current();
            return m && m->outcome() != OnlineMatch::Outcome::playing;
        },
        nullptr))
        << logText(h);
    EXPECT_EQ(OnlineMatch::current()->outcome(), OnlineMatch::Outcome::won);
    const WinnerScreen* screen = WinnerScreen::instance.get();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->window.get() && screen->window->activeSelf());
    EXPECT_NE(screen->title->text.find(me), std::string::npos) << screen->title->text;
    EXPECT_TRUE(h.log().contains("by the rule \"forfeit\"")) << logText(h);
    auto& store = referee.stop();
    EXPECT_EQ(store.balance(me + "@" + server_->domain()), 1100);
}

/// The side killed in a staked match stays away past the bound. Its game starts again while
/// the saved match is still fresh by its own clock, and the referee's result for it comes
/// before the match scene is up: the match is over, not resumed.
TEST_F(MatchResume, ASideBackAfterItsForfeitIsShownTheLossAndPlaysNoMore) {
    online_test::RefereeRun referee(*server_, std::chrono::seconds(5),
                                    std::chrono::milliseconds(1500));
    ASSERT_TRUE(referee.ok()) << referee.error();
    const std::string guestName = account("guest");
    const std::string hostName = account("host");
    LiveGame host(flags(hostName) + " --invite " + guestName + " --level 19 --stake 100" + shots());
    {
        LiveGame guest(flags(guestName) + " --accept --stake 100" + shots());
        ASSERT_TRUE(guest.readUntil(std::regex("online: shot 3 played"))) << guest.output();
        guest.kill();
    }
    // Nobody ends the killed device's session: the server gives up waiting for its resume,
    // and the referee's bound runs from there, well within the host's minute of patience.
    const std::regex paid(
        "online match 19 won shots [0-9]+ match ([0-9a-f]+) payout 200 coins 1100");
    ASSERT_TRUE(host.readUntil(paid)) << host.output();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(host.output(), m, paid));
    const std::string matchId = m[1];

    engine::Runtime::Config config;
    config.prefsPath = file(guestName + ".json");
    testing_support::Harness h(config);
    ASSERT_NE(engine::PlayerPrefs::GetString(OnlineMatch::kSavedMatchKey), "") << "kept to rejoin";
    h.loadGameScene("Menu");
    online::OnlineClient& game = OnlineSession::instance(endpoint()).client();
    game.signIn(guestName, "resume-password-1");
    // Signed in and the result heard before a frame runs: the match's scene is on its way.
    const auto bound = Clock::now() + std::chrono::seconds(20);
    const auto& recorded = game.matchmaking().lastRecorded();
    while (!(recorded && recorded->matchId == matchId) && Clock::now() < bound) {
        now_ += 0.01;
        game.poll(now_);
        game.deliver(now_);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(recorded && recorded->matchId == matchId) << logText(h);
    EXPECT_EQ(recorded->rule, "forfeit");
    EXPECT_EQ(game.matchmaking().wallet().coins(), 900);
    const auto over = [] {
        const OnlineMatch* match = OnlineMatch::current();
        return match && match->outcome() != OnlineMatch::Outcome::playing;
    };
    while (!over() && Clock::now() < bound) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(over()) << logText(h);
    EXPECT_EQ(OnlineMatch::current()->outcome(), OnlineMatch::Outcome::lost);
    const WinnerScreen* screen = WinnerScreen::instance.get();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->window.get() && screen->window->activeSelf());
    EXPECT_TRUE(h.log().contains("by the rule \"forfeit\"")) << logText(h);
    EXPECT_EQ(engine::PlayerPrefs::GetString(OnlineMatch::kSavedMatchKey, "absent"), "");
    EXPECT_EQ(engine::PlayerPrefs::GetInt(online::OnlineWallet::kCoinsKey), 900);
    EXPECT_EQ(engine::PlayerPrefs::GetString(online::OnlineWallet::kLastMatchKey), matchId);
}

}  // namespace

namespace {

using online::MatchLink;
using online::Stanza;

Stanza fromPeer(Stanza payload) {
    Stanza m("message");
    m.set("from", "peer@cushion.localhost/phone").set("type", "chat");
    m.add(std::move(payload));
    return m;
}

Stanza position(std::initializer_list<std::pair<const char*, const char*>> changes,
                int ballTwice = -1) {
    Stanza p(online::match::kPosition, online::match::kNamespace);
    p.set("last", "6").set("lives", "3").set("turn", "me").set("myshots", "3");
    p.set("yourshots", "3").set("mypots", "1").set("yourpots", "0").set("lastpot", "me");
    for (const auto& [key, value] : changes) p.set(key, value);
    for (int n : {0, 1, ballTwice})
        if (n >= 0)
            p.add(Stanza("ball"))
                .set("n", std::to_string(n))
                .set("x", "1")
                .set("y", "2")
                .set("z", "0.5");
    return p;
}

// Only the answer to this device's own sync may move its table, and only a well-formed one
// that is not behind the position it asked from.
TEST(MatchResumeLink, APositionIsTakenOnlyWhenAskedForWhole) {
    struct Case {
        const char* what;
        bool asked;
        Stanza payload;
        bool taken;
    };
    const Case cases[] = {
        {"not asked for", false, position({}), false},
        {"lives out of range", true, position({{"lives", "5000"}}), false},
        {"whose turn unknown", true, position({{"turn", "them"}}), false},
        {"who potted last unknown", true, position({{"lastpot", "both"}}), false},
        {"a count not whole", true, position({{"myshots", "2.5"}}), false},
        {"a ball twice", true, position({}, 1), false},
        {"behind the shot asked from", true, position({{"last", "4"}}), false},
        {"whole", true, position({}), true},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        MatchLink link([](Stanza) {}, "peer@cushion.localhost");
        int taken = 0;
        link.onPosition = [&](const MatchLink::Position& p) {
            ++taken;
            EXPECT_EQ(p.balls.size(), 2u);
            EXPECT_TRUE(p.myTurn);
            EXPECT_EQ(p.lastPot, MatchLink::Position::LastPot::me);
        };
        if (c.asked) link.sendSync(5);
        EXPECT_TRUE(link.handle(fromPeer(c.payload))) << c.what;
        EXPECT_EQ(taken, c.taken ? 1 : 0) << c.what;
        int ignored = 0;
        for (const std::string& line : log.lines())
            ignored += line.rfind("online: match position ignored", 0) == 0;
        EXPECT_EQ(ignored, c.taken ? 0 : 1) << c.what;
        // An answer is taken once: a copy of it is not asked for any more.
        if (c.taken) {
            link.handle(fromPeer(c.payload));
            EXPECT_EQ(taken, 1);
        }
    }
}

}  // namespace
