// A match under way between this process's game, headless in the real game scene, and a second
// game process as its opponent. A stranger, and the opponent's own account from a second
// session, send this device what no honest device would: each is ignored with one log line
// naming why, and nothing a player sees moves. What is not XML the game may take never reaches
// it: ejabberd ends the sender's stream. Either way the match goes on.
#include <algorithm>
#include <array>
#include <fstream>
#include <future>
#include <thread>

#include "StropheTestClient.h"
#include "controls/ShotPowerScript.h"
#include "engine/app/LaunchOptions.h"
#include "engine/scene/SceneManager.h"
#include "helpers/Harness.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match_support.h"
#include "online/MatchProtocol.h"
#include "online/OnlineSession.h"
#include "scenes/GameSetup.h"
#include "screen/GameControllerScript.h"
#include "screen/OnlineMatch.h"
#include "screen/OnlinePanels.h"

namespace {

using online_test::StropheTestClient;

const std::string kNs = online::match::kNamespace;

/// What a player of this device can see, and what it keeps on disk.
struct Seen {
    std::vector<std::array<float, 4>> balls;  ///< x, y, z, and 1 while in play
    std::string lives;
    int turn = 0, panelTurn = 0;
    long shots = 0;
    bool bubble = false;  ///< the opponent's chat bubble
    std::string prefs;
};

/// Attributes as they are written in a payload, in a fixed order; a value of nullopt leaves
/// the attribute out.
using Fields = std::vector<std::pair<std::string, std::optional<std::string>>>;

std::string element(const std::string& name, Fields fields, const Fields& changes,
                    const std::string& inside = "") {
    for (const auto& change : changes) {
        auto at = std::find_if(fields.begin(), fields.end(),
                               [&change](const auto& f) { return f.first == change.first; });
        if (at == fields.end())
            fields.push_back(change);
        else
            at->second = change.second;
    }
    std::string xml = "<" + name;
    for (const auto& [key, value] : fields)
        if (value) xml += " " + key + "='" + *value + "'";
    return xml + (inside.empty() ? "/>" : ">" + inside + "</" + name + ">");
}

/// The opponent's next shot (number 2) as its device would send it, with `changes`.
std::string shot(const Fields& changes = {}) {
    return element("shot",
                   {{"xmlns", kNs},
                    {"seq", "2"},
                    {"dx", "1"},
                    {"dy", "0"},
                    {"power", "4"},
                    {"cue", "0"},
                    {"sx", "0"},
                    {"sy", "0"},
                    {"sz", "0"}},
                   changes);
}

std::string ball(const Fields& changes = {}) {
    return element("ball", {{"n", "3"}, {"x", "0.5"}, {"y", "0.25"}, {"z", "0"}}, changes);
}

/// A rest of the opponent's last shot (number 1, whose rest this device took already), with
/// `changes` and the balls `balls`.
std::string rest(const Fields& changes = {}, const std::string& balls = ball()) {
    return element("rest", {{"xmlns", kNs}, {"seq", "1"}, {"verdict", "fault"}, {"lives", "5"}},
                   changes, balls);
}

std::string aim(const Fields& changes = {}) {
    return element("aim", {{"xmlns", kNs}, {"seq", "2"}, {"dx", "1"}, {"dy", "0"}}, changes);
}

std::string chat(const Fields& changes = {}) {
    return element("chat", {{"xmlns", kNs}, {"id", "2"}}, changes);
}

/// The opponent's own soft break away from the rack: it pots nothing and costs a life, so the
/// table goes to this device; its script then runs out at its next turn, and it leaves.
const char* const kOpponentShots = "shot 176 4 0\n";

class MatchHostile : public match_test::MatchSuite {
protected:
    void TearDown() override {
        strangerSession_.reset();
        second_.reset();
        game_.reset();
        // The opponent's files go once its game has let them go (a failed test leaves it
        // running until its silence bound).
        if (opponentRun_.valid()) opponentRun_.wait();
        MatchSuite::TearDown();
    }

    /// Starts the opponent's game, which invites this device's player and breaks; returns once
    /// this device has the table after the break.
    void startMatch() {
        const std::string me = account("hostilehost");
        const std::string opponentFlags = player("hostilefoe");
        opponent_ = names_.back();
        stranger_ = account("hostilestranger");
        prefs_ = file("host.json");
        engine::Runtime::Config config;
        config.prefsPath = prefs_;
        game_ = std::make_unique<testing_support::Harness>(config);
        engine::LaunchOptions options;
        options.language = "default";
        options.noAds = true;
        registerGame(options);
        game_->loadScene("Menu");  // where a player takes an invitation
        OnlineSession::signInFromCommandLine(serverFlag(), me, passwordFile(me), true);
        online::OnlineClient& client = OnlineSession::existing()->client();
        ASSERT_EQ(client.status(), online::OnlineClient::Status::signedIn);
        myJid_ = client.link().boundJid();

        const std::string opponentArgs = opponentFlags + " --invite " + me +
                                         " --level 19 --prefs " + file("foe.json") + " --input " +
                                         file("foe-shots", kOpponentShots);
        opponentRun_ = std::async(std::launch::async,
                                  [opponentArgs] { return match_test::runGame(opponentArgs); });
        // Agreed as the command line's --accept agrees it: the match starts with no referee.
        client.invitations().onAgreed = [](const online::Invitations::Answer& a) {
            OnlineMatch::setPending(OnlineMatch::Pending{a.peer, a.level, a.outgoing, ""});
            chooseLevel(a.level);
            engine::SceneManager::LoadScene("GameScene");
        };
        ASSERT_TRUE(frames([&] {
            for (const auto& i : client.invitations().pending())
                if (!i.outgoing && !i.answered) client.invitations().accept(i.id);
            return OnlineMatch::current() != nullptr;
        })) << "no match\n"
            << said();
        ASSERT_TRUE(frames([&] { return logged("online: shot 1 done") && myTurn(); }))
            << "the break did not come";
        game_->runFor(1);  // the power bar slides in
        std::string error;
        second_ = StropheTestClient::connectClient(server_->domain(), server_->clientPort(),
                                                   opponent_, kPassword, error);
        ASSERT_NE(second_, nullptr) << error;
    }

    /// Plays this device's shot with the pointer, away from the rack, and waits for the
    /// opponent's game to end: it replays the shot and, at its turn, runs out of script.
    void playOnAndFinish() {
        CueController& cue = *GameManager::Instance().cueController.get();
        cue.cue->transform().setRotation(engine::Quat::euler(0, 0, 184));
        game_->step(3);
        ShotPowerScript& bar = *ShotPowerScript::instance.get();
        const engine::Vec3 knob = bar.initialPos;
        const float range = knob.y - bar.posEnd->transform().position().y;
        const engine::Vec2 start = game_->toScreen(knob);
        const engine::Vec2 end = game_->toScreen({knob.x, knob.y - range * 4.5f / 50.f, knob.z});
        game_->press(start);
        game_->step();
        game_->move(end);
        game_->step();
        game_->release(end);
        EXPECT_TRUE(frames([&] { return logged("online: shot 2 done"); })) << "no shot 2";
        EXPECT_TRUE(frames([&] {
            return opponentRun_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        })) << "the opponent's game did not end";
        const match_test::Side opponent(opponentRun_.get());
        EXPECT_EQ(opponent.sent, std::set<long>{1}) << opponent.tail();
        EXPECT_EQ(opponent.played, std::set<long>{2}) << opponent.tail();
        EXPECT_EQ(opponent.shots, 2) << opponent.tail();
        EXPECT_LT(opponent.largestDifference(), 0.001) << opponent.tail();
        EXPECT_EQ(opponent.run.output.find("ignored"), std::string::npos) << opponent.tail();
        EXPECT_EQ(OnlineMatch::current()->shots(), 2);
    }

    /// Runs this device's frames, at the pace of a real one, until `done`; false after `wait`
    /// of the wall clock.
    bool frames(const std::function<bool()>& done,
                std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        const auto bound = std::chrono::steady_clock::now() + wait;
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound) return false;
            game_->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    /// The last lines of this device's log, for a failure's message.
    std::string said() const {
        const auto& lines = game_->log().lines();
        std::string text;
        for (std::size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }
    bool logged(const std::string& start, std::size_t from = 0) const {
        const auto& lines = game_->log().lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return true;
        return false;
    }
    static bool myTurn() {
        const CueController* cue = GameManager::Instance().cueController.get();
        return GameManager::Instance().offlinePlayerTurn == OnlinePanels::kMe && cue &&
               cue->isServer && !cue->ballsInMovement;
    }

    Seen seen() const {
        Seen s;
        for (const auto& ref : GameManager::Instance().balls)
            if (const engine::GameObject* b = ref.get()) {
                const engine::Vec3 p = b->transform().position();
                s.balls.push_back({p.x, p.y, p.z, b->activeInHierarchy() ? 1.f : 0.f});
            }
        s.lives = GameControllerScript::gameController->RemainingLifeTxt->text;
        s.turn = GameManager::Instance().offlinePlayerTurn;
        s.panelTurn = OnlinePanels::instance->turn();
        s.shots = OnlineMatch::current()->shots();
        s.bubble = OnlinePanels::instance->sides[1].bubble->activeInHierarchy();
        std::ifstream in(prefs_, std::ios::binary);
        s.prefs.assign(std::istreambuf_iterator<char>(in), {});
        return s;
    }
    void expectUnchanged(const Seen& before) const {
        const Seen now = seen();
        EXPECT_EQ(now.balls, before.balls) << "the balls moved";
        EXPECT_EQ(now.lives, before.lives);
        EXPECT_EQ(now.turn, before.turn);
        EXPECT_EQ(now.panelTurn, before.panelTurn);
        EXPECT_EQ(now.shots, before.shots);
        EXPECT_EQ(now.bubble, before.bubble) << "a phrase was shown";
        EXPECT_EQ(now.prefs, before.prefs) << "the saved prefs changed";
    }

    /// A new session of `account`, signed in with a resource of its own.
    std::unique_ptr<StropheTestClient> connect(const std::string& account) {
        std::string error;
        auto c = StropheTestClient::connectClient(server_->domain(), server_->clientPort(), account,
                                                  kPassword, error);
        EXPECT_NE(c, nullptr) << error;
        return c;
    }
    std::string message(const std::string& payload, const std::string& type = "chat",
                        const std::string& more = "") const {
        return "<message to='" + myJid_ + "' type='" + type + "'" + more + ">" + payload +
               "</message>";
    }

    std::unique_ptr<testing_support::Harness> game_;
    std::future<testing_support::GameRun> opponentRun_;
    std::unique_ptr<StropheTestClient> second_;  ///< the opponent's account, another session
    std::unique_ptr<StropheTestClient> strangerSession_;
    std::string opponent_, stranger_, myJid_, prefs_;
};

/// The rows go in shards, each in a match of its own, to keep each test short.
constexpr int kShards = 2;
class MatchHostileRows : public MatchHostile, public ::testing::WithParamInterface<int> {};

TEST_P(MatchHostileRows, EachIsIgnoredWithOneLogLineAndNothingMoves) {
    startMatch();
    if (HasFatalFailure()) return;
    strangerSession_ = connect(stranger_);
    ASSERT_NE(strangerSession_, nullptr);
    const std::string strangerJid = strangerSession_->jid();

    std::string manyBalls;
    for (int n = 0; n <= online::match::kMaxBalls; ++n)
        manyBalls += ball({{"n", std::to_string(n % online::match::kMaxBalls)}});
    struct Hostile {
        const char* name;
        bool fromStranger;
        std::string xml;
        std::string why;  ///< what the one log line says
    };
    const std::string notTheOpponent = " ignored: from " + strangerJid + ", not the opponent";
    const std::string badShot = "online: match shot ignored: a field missing or out of range";
    const std::string badRest = "online: match rest ignored: no good verdict";
    const std::string badBall =
        "online: match rest ignored: too many balls, or one missing a field, out of range or "
        "twice";
    const std::vector<Hostile> rows = {
        {"a shot from a stranger", true, message(shot()), "online: match shot" + notTheOpponent},
        {"a rest from a stranger", true, message(rest()), "online: match rest" + notTheOpponent},
        {"a shot with no number", false, message(shot({{"seq", std::nullopt}})),
         "online: match shot ignored: no good sequence number"},
        {"a shot numbered in words", false, message(shot({{"seq", "two"}})),
         "online: match shot ignored: no good sequence number"},
        {"a shot numbered past any match", false, message(shot({{"seq", "100001"}})),
         "online: match shot ignored: no good sequence number"},
        {"a shot played again", false, message(shot({{"seq", "1"}})),
         "online: match shot ignored: shot 1 taken already"},
        {"a shot far ahead of its turn", false, message(shot({{"seq", "50"}})),
         "online: match shot ignored: number 50 where 2 was due"},
        {"a shot aimed at NaN", false, message(shot({{"dx", "nan"}})), badShot},
        {"an infinite aim", false, message(shot({{"dy", "-inf"}})), badShot},
        {"a huge aim", false, message(shot({{"dx", "1e308"}})), badShot},
        {"no strength", false, message(shot({{"power", std::nullopt}})), badShot},
        {"a strength of 0", false, message(shot({{"power", "0"}})), badShot},
        {"a strength over the bar's", false, message(shot({{"power", "51"}})), badShot},
        {"a strength between steps", false, message(shot({{"power", "4.5"}})), badShot},
        {"a strength past a double", false, message(shot({{"power", "1e400"}})), badShot},
        {"a cue power over any cue's", false, message(shot({{"cue", "101"}})), badShot},
        {"a negative cue power", false, message(shot({{"cue", "-1"}})), badShot},
        {"spin off the ball", false, message(shot({{"sx", "1.5"}})), badShot},
        {"spin not a number", false, message(shot({{"sz", "0x1"}})), badShot},
        {"no aim at all", false, message(shot({{"dx", "0"}})),
         "online: match shot ignored: no aim"},
        {"the cue ball in hand off the table", false,
         message(shot({{"cx", "1000"}, {"cy", "0"}, {"cz", "0"}})),
         "online: match shot ignored: cue ball off the table"},
        {"the cue ball in hand with one coordinate", false, message(shot({{"cx", "0"}})),
         "online: match shot ignored: cue ball off the table"},
        {"a rest played again", false, message(rest()),
         "online: match rest ignored: the rest of shot 1 taken already"},
        {"a rest for a shot not played", false, message(rest({{"seq", "2"}})),
         "online: match rest ignored: for shot 2, not the opponent's last"},
        {"lives past the bound", false, message(rest({{"lives", "1001"}})), badRest},
        {"lives not a number", false, message(rest({{"lives", "many"}})), badRest},
        {"no verdict", false, message(rest({{"verdict", std::nullopt}})), badRest},
        {"a verdict of markup", false, message(rest({{"verdict", "&lt;b&gt;"}})), badRest},
        {"a message past the bound", false, message(rest({{"message", std::string(65, 'm')}})),
         badRest},
        {"a message not printable", false, message(rest({{"message", "caf\xc3\xa9"}})), badRest},
        {"a scratch neither 0 nor 1", false, message(rest({{"scratch", "yes"}})), badRest},
        {"more balls than a rack", false, message(rest({}, manyBalls)), badBall},
        {"a ball twice", false, message(rest({}, ball() + ball({{"x", "-0.5"}}))), badBall},
        {"a ball numbered past the rack", false, message(rest({}, ball({{"n", "24"}}))), badBall},
        {"a ball at infinity", false, message(rest({}, ball({{"x", "inf"}}))), badBall},
        {"a ball far off the table", false, message(rest({}, ball({{"y", "1e300"}}))), badBall},
        {"a ball with no height", false, message(rest({}, ball({{"z", std::nullopt}}))), badBall},
        {"something else for a ball", false, message(rest({}, "<cue n='3' x='0' y='0' z='0'/>")),
         badBall},
        {"an aim of NaN", false, message(aim({{"dy", "nan"}})),
         "online: match aim ignored: a field missing or out of range"},
        {"an aim with no number", false, message(aim({{"seq", std::nullopt}})),
         "online: match aim ignored: a field missing or out of range"},
        {"a phrase past the list", false, message(chat({{"id", "8"}})),
         "online: match chat ignored: a phrase id missing or out of range"},
        {"a negative phrase", false, message(chat({{"id", "-1"}})),
         "online: match chat ignored: a phrase id missing or out of range"},
        {"a phrase between two", false, message(chat({{"id", "2.5"}})),
         "online: match chat ignored: a phrase id missing or out of range"},
        {"a sync from a stranger", true, message("<sync xmlns='" + kNs + "' last='1'/>"),
         "online: match sync" + notTheOpponent},
        {"a sync after no shot", false, message("<sync xmlns='" + kNs + "' last='-1'/>"),
         "online: match sync ignored: no good shot number"},
        {"a position not asked for", false,
         message("<position xmlns='" + kNs +
                 "' last='1' lives='9' turn='me' myshots='1' yourshots='0' mypots='0' "
                 "yourpots='0' lastpot='none'/>"),
         "online: match position ignored: not asked for"},
        {"a match over not asked for", false, message("<over xmlns='" + kNs + "'/>"),
         "online: match over ignored: not asked for"},
        {"a rematch for a shot not played", false,
         message("<rematch xmlns='" + kNs + "' seq='5'/>"),
         "online: match rematch ignored: after shot 5, not shot 1, the last"},
        {"a leave with no number", false, message("<leave xmlns='" + kNs + "'/>"),
         "online: match leave ignored: no good sequence number"},
        {"an unknown element in the match's namespace", false,
         message("<pay xmlns='" + kNs + "' coins='1000'/>"),
         "online: match pay ignored: not a match message"},
        {"a payload over the bound", false,
         message(chat({{"pad", std::string(online::match::kMaxPayloadBytes, 'x')}})),
         "online: match chat ignored: too long"},
        {"a payload just under the server's bound", false,
         message(chat({{"pad", std::string(60000, 'x')}})), "online: match chat ignored: too long"},
        {"a phrase in an error", false, message(chat(), "error"),
         "online: match chat ignored: in a message of type error"},
        {"a phrase in a headline", false, message(chat(), "headline"),
         "online: match chat ignored: in a message of type headline"},
        // In sequence and well formed, but this device has the table.
        {"a shot out of turn", false, message(shot()), "online: match shot ignored: out of turn"},
    };
    // Each row is followed by a payload of no meaning from the same session: the server keeps
    // one session's stanzas in order, so once its line is in, the row has been read.
    const std::string ping = message("<ping xmlns='" + kNs + "'/>");
    for (std::size_t i = std::size_t(GetParam()); i < rows.size(); i += kShards) {
        const Hostile& row = rows[i];
        SCOPED_TRACE(row.name);
        StropheTestClient& sender = row.fromStranger ? *strangerSession_ : *second_;
        const Seen before = seen();
        const std::size_t from = game_->log().lines().size();
        sender.sendRaw(row.xml);
        sender.sendRaw(ping);
        const bool read = frames([&] { return logged("online: match ping ignored", from); });
        sender.pollUntil([&] { return !sender.connected(); }, std::chrono::milliseconds(500));
        ASSERT_TRUE(read) << "the game stopped reading"
                          << (sender.connected() ? "" : ": the server cut the sender off");
        game_->step(2);
        const auto& lines = game_->log().lines();
        std::vector<std::string> forRow;
        for (auto line = lines.begin() + long(from); line != lines.end(); ++line)
            if (line->rfind("online: match ping ignored", 0) != 0) forRow.push_back(*line);
        EXPECT_EQ(forRow, std::vector<std::string>{row.why});
        expectUnchanged(before);
    }
    playOnAndFinish();
}

INSTANTIATE_TEST_SUITE_P(Shards, MatchHostileRows, ::testing::Range(0, kShards));

// Not well-formed, or over ejabberd's max_stanza_size of 65,536 bytes: the server closes the
// sender's stream and the game never hears of it.
TEST_F(MatchHostile, StanzasTheServerCutsOffNeverReachTheGame) {
    startMatch();
    if (HasFatalFailure()) return;
    struct CutOff {
        const char* name;
        bool fromStranger;
        std::string bytes;
    };
    const CutOff rows[] = {
        {"a 1 MB body", true, message("<body>" + std::string(1 << 20, 'x') + "</body>" + chat())},
        {"a 1 MB body from the opponent's account", false,
         message("<body>" + std::string(1 << 20, 'x') + "</body>" + chat())},
        {"an overlong '/' in an attribute", false, message(chat({{"note", "\xc0\xaf"}}))},
        {"a lone continuation byte", true, message(chat({{"note", "\x80"}}))},
        {"a surrogate written in UTF-8", false, message(chat({{"note", "\xed\xa0\x80"}}))},
        {"a control character", true, message(chat({{"note", "\x01"}}))},
        // ejabberd does not write the sender's own address over a forged one: it ends the
        // sender's stream.
        {"a stranger forging the opponent's address", true,
         message(chat(), "chat", " from='" + opponent_ + "@" + server_->domain() + "/phone'")},
    };
    for (const CutOff& row : rows) {
        SCOPED_TRACE(row.name);
        auto sender = connect(row.fromStranger ? stranger_ : opponent_);
        ASSERT_NE(sender, nullptr);
        const Seen before = seen();
        const std::size_t from = game_->log().lines().size();
        sender->sendRaw(row.bytes);
        EXPECT_TRUE(sender->pollUntil([&] { return !sender->connected(); }))
            << "the server took it";
        frames([] { return false; }, std::chrono::milliseconds(500));
        EXPECT_EQ(std::vector<std::string>(game_->log().lines().begin() + long(from),
                                           game_->log().lines().end()),
                  std::vector<std::string>{});
        expectUnchanged(before);
    }
    playOnAndFinish();
}

}  // namespace
