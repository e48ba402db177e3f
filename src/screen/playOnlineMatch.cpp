#include "screen/playOnlineMatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "match/GlobalGameHandler.h"
#include "online/MatchProtocol.h"
#include "online/OnlineSession.h"
#include "online/RefereeProtocol.h"
#include "online/Stanza.h"
#include "scenes/GameSetup.h"
#include "screen/OnlineMatch.h"
#include "screen/WinnerScreen.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
/// An invitation sent before the other player is online is lost (invitations are not kept
/// for later), so it goes again this often until one is answered.
constexpr double kInviteAgainSeconds = 3;
/// While the other device has the next word, frames keep the pace of a real one.
constexpr auto kWaitingFrame = std::chrono::milliseconds(16);
constexpr auto kAgreementPoll = std::chrono::milliseconds(5);
/// The referee lets the first to open a match break. The inviter, who breaks, hears of the
/// agreement first and opens at once; the other side opens this much later, so that a busy
/// inviter still comes first.
constexpr double kAccepterOpensAfterSeconds = 0.5;
/// How long this side looks at the winner screen before it answers.
constexpr float kReadingSeconds = 1;

class WallClock {
public:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// The shots of an `--input` file, or nothing (and the reason in `error`).
std::optional<std::vector<ShotPlan>> readShots(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::vector<ShotPlan> shots;
    std::string line;
    for (int lineNumber = 1; std::getline(file, line); ++lineNumber) {
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        in.imbue(std::locale::classic());
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.empty()) continue;
        ShotPlan plan;
        const auto number = [](const std::string& text, float& value) {
            std::istringstream read(text);
            read.imbue(std::locale::classic());
            return read >> value && (read >> std::ws).eof() && std::isfinite(value);
        };
        float strength = 0;
        const bool read = words[0] == "shot" && (words.size() == 3 || words.size() == 4) &&
                          number(words[1], plan.aimDegrees) && number(words[2], strength) &&
                          (words.size() == 3 || number(words[3], plan.spin));
        plan.strength = int(strength);
        if (!read || float(plan.strength) != strength || plan.strength < 1 || plan.strength > 50 ||
            plan.spin < -1 || plan.spin > 1) {
            error = path + " line " + std::to_string(lineNumber) +
                    ": not \"shot ANGLE_DEGREES STRENGTH [SPIN]\" (strength 1 to 50, spin -1 "
                    "to 1)";
            return std::nullopt;
        }
        shots.push_back(plan);
    }
    return shots;
}

/// Invites or accepts until a match is agreed; nothing after `kSilenceSeconds`.
std::optional<online::Invitations::Answer> agree(online::OnlineClient& client,
                                                 const LaunchOptions& o, int level, int stake) {
    std::optional<online::Invitations::Answer> agreed;
    auto onAgreed = std::exchange(client.invitations().onAgreed,
                                  [&agreed](const online::Invitations::Answer& a) { agreed = a; });
    const WallClock clock;
    double nextInvite = 0;
    std::string invitation;
    bool accepted = false;
    while (!agreed && clock.seconds() < OnlineMatch::kSilenceSeconds) {
        const double now = clock.seconds();
        if (!o.invite.empty() && now >= nextInvite) {
            const auto& open = client.invitations().pending();
            const bool stillOpen = std::any_of(open.begin(), open.end(),
                                               [&](const auto& i) { return i.id == invitation; });
            if (stillOpen)
                client.invitations().remind(invitation);
            else
                invitation =
                    client.invitations().invite(client.addressOf(o.invite), now, level, stake);
            nextInvite = now + kInviteAgainSeconds;
        }
        if (o.accept && !accepted)
            for (const auto& i : client.invitations().pending())
                if (!i.outgoing && !i.answered) {
                    Log::print("online: accepting the invitation of ", i.peer);
                    client.invitations().accept(i.id);
                    accepted = true;
                    break;
                }
        client.poll(now);
        client.deliver(now);
        std::this_thread::sleep_for(kAgreementPoll);
    }
    client.invitations().onAgreed = std::move(onAgreed);
    return agreed;
}

/// Opens the agreed match with the referee for `stake`, as the friends window does, and
/// waits for the match it opens with both stakes held; nothing when it refuses or says
/// nothing within `kSilenceSeconds`.
std::optional<OnlineMatch::Pending> openWithReferee(online::OnlineClient& client,
                                                    const online::Invitations::Answer& agreed,
                                                    int stake, int level) {
    online::Matchmaking& referee = client.matchmaking();
    std::optional<online::Matchmaking::Match> opened;
    std::optional<online::Matchmaking::Refusal> refused;
    auto onMatch = std::exchange(referee.onMatch,
                                 [&opened](const online::Matchmaking::Match& m) { opened = m; });
    auto onRefused = std::exchange(
        referee.onRefused, [&refused](const online::Matchmaking::Refusal& r) { refused = r; });
    const WallClock clock;
    const double openAt = agreed.outgoing ? 0 : kAccepterOpensAfterSeconds;
    bool asked = false;
    while (!opened && !refused && clock.seconds() < OnlineMatch::kSilenceSeconds) {
        if (!asked && clock.seconds() >= openAt) {
            referee.open(agreed.peer, stake, level);
            asked = true;
        }
        client.poll(clock.seconds());
        client.deliver(clock.seconds());
        std::this_thread::sleep_for(kAgreementPoll);
    }
    // Rematches are opened by the game's own listeners.
    referee.onMatch = std::move(onMatch);
    referee.onRefused = std::move(onRefused);
    if (refused) return std::nullopt;  // Matchmaking logs why
    if (!opened) {
        Log::print("online: the referee opened no match within ", int(OnlineMatch::kSilenceSeconds),
                   " s");
        return std::nullopt;
    }
    return OnlineMatch::Pending{
        opened->opponent,     opened->level, online::bareJid(opened->breaker) == client.jid(),
        opened->id,           opened->stake, opened->coins,
        opened->opponentCoins};
}

/// The referee's result for `match`, once it comes (frames go on meanwhile); nothing when it
/// does not within `kSilenceSeconds`.
std::optional<online::Matchmaking::Recorded> awaitPayout(Runtime& rt,
                                                         const online::Matchmaking& referee,
                                                         const OnlineMatch& match) {
    const WallClock clock;
    while (clock.seconds() < OnlineMatch::kSilenceSeconds && !rt.quitRequested()) {
        if (const auto& paid = referee.lastRecorded();
            paid && paid->matchId == match.refereeMatch())
            return paid;
        rt.frame(kFrame);
        std::this_thread::sleep_for(kWaitingFrame);
    }
    Log::print("online: the referee recorded no result for match ", match.refereeMatch());
    return std::nullopt;
}

/// After a match won or lost: this side answers on the winner screen as its player would
/// (with `another` rematch to play, the inviter asks and the other side accepts once asked;
/// without, it leaves) and frames go on at a device's pace until the next match is under way
/// (returned) or the game is back at the menu (nothing). `screenshot` is taken as this side
/// answers: after an ask, before an accept or a leave.
OnlineMatch* answerAfterMatch(Runtime& rt, bool inviter, bool another,
                              const std::function<void()>& screenshot) {
    bool answered = false;
    const WallClock clock;
    const float shown = rt.clock().time;
    while (clock.seconds() < 3 * online::match::kRematchAnswerSeconds && !rt.quitRequested()) {
        if (OnlineMatch* next = OnlineMatch::current();
            next && next->outcome() == OnlineMatch::Outcome::playing)
            return next;
        if (SceneManager::activeScene() == "Menu") return nullptr;
        WinnerScreen* screen = WinnerScreen::instance.get();
        // A player reads the result first, and the controls have slid away by then.
        if (screen && !answered && rt.clock().time - shown >= kReadingSeconds) {
            const GameObject* accept = screen->acceptButton.get();
            if (!another) {
                screenshot();
                screen->leave();
                answered = true;
            } else if (inviter) {
                screen->rematch();
                rt.frame(kFrame);
                screenshot();
                answered = true;
            } else if (accept && accept->activeInHierarchy()) {
                screenshot();
                screen->acceptRematch();
                answered = true;
            }
        }
        rt.frame(kFrame);
        std::this_thread::sleep_for(kWaitingFrame);
    }
    Log::line("online: the rematch neither started nor ended");
    return nullptr;
}

/// A staked match as the referee left it: its id ("-" before it opened), what it paid the
/// winner and this side's balance after it.
struct Paid {
    std::string match = "-";
    long long payout = 0, coins = -1;
};

/// The result line; a staked match's goes on with what the referee paid.
void say(int level, const char* outcome, long shots, const std::optional<Paid>& paid = {}) {
    std::printf("online match %d %s shots %ld", level, outcome, shots);
    if (paid)
        std::printf(" match %s payout %lld coins %lld", paid->match.c_str(), paid->payout,
                    paid->coins);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int playOnlineMatch(Runtime& rt, const LaunchOptions& o, const std::optional<Skill>& skill,
                    Frontend& frontend) {
    const int asked = o.level.value_or(1);
    const auto& stakes = online::referee_protocol::kStakes;
    if (o.stake && std::find(stakes.begin(), stakes.end(), *o.stake) == stakes.end()) {
        std::fprintf(stderr, "cushion: --stake %d: the stakes are %d, %d and %d coins\n", *o.stake,
                     stakes[0], stakes[1], stakes[2]);
        return 2;
    }
    OnlineSession* session = OnlineSession::existing();
    if (!session || session->client().status() != online::OnlineClient::Status::signedIn) {
        std::fprintf(stderr, "cushion: not signed in, so no online match\n");
        say(asked, "unfinished", 0);
        return 1;
    }
    const bool headless = o.headless || !o.screenshot.empty();
    std::vector<ShotPlan> script;
    if (headless && !skill) {
        if (o.inputFile.empty()) {
            std::fprintf(stderr, "cushion: a headless online match needs --autoplay or --input\n");
            return 2;
        }
        std::string error;
        auto shots = readShots(o.inputFile, error);
        if (!shots) {
            std::fprintf(stderr, "cushion: --input: %s\n", error.c_str());
            return 2;
        }
        script = std::move(*shots);
    }

    online::OnlineClient& client = session->client();
    // The match a killed run left is gone back into at the sign-in, its scene on its way:
    // nobody is invited.
    const bool rejoining = OnlineMatch::pending() && OnlineMatch::pending()->rejoin;
    if (!rejoining) {
        const auto agreed = agree(client, o, asked, o.stake.value_or(stakes.front()));
        if (!agreed) {
            Log::print("online: no match agreed within ", int(OnlineMatch::kSilenceSeconds), " s");
            say(asked, "unfinished", 0);
            return 3;
        }
        const int level = agreed->level > 0 ? agreed->level : asked;
        std::optional<OnlineMatch::Pending> pending =
            OnlineMatch::Pending{agreed->peer, level, agreed->outgoing, ""};
        if (o.stake && !(pending = openWithReferee(client, *agreed, *o.stake, level))) {
            say(level, "unfinished", 0, Paid{"-", 0, client.matchmaking().wallet().coins()});
            return 3;
        }
        OnlineMatch::setPending(pending);
        chooseLevel(level);
    }

    if (!headless) {
        LaunchOptions windowed = o;
        windowed.inputFile.clear();  // the shot script is for headless runs
        return runApp(rt, windowed, "GameScene", &frontend);
    }

    std::unique_ptr<RenderBackend> offscreen;
    if (!o.screenshot.empty() && !(offscreen = frontend.makeOffscreenRenderer(rt))) {
        std::fprintf(stderr, "cushion: cannot render offscreen for --screenshot\n");
        return 1;
    }
    if (rejoining)
        rt.frame(kFrame);  // the scene the sign-in asked for
    else
        rt.loadSceneNow("GameScene");
    OnlineMatch* match = OnlineMatch::current();
    if (!match) {
        std::fprintf(stderr, "cushion: the online match did not start\n");
        return 1;
    }
    AutoPlayer::registerScriptOrder();
    // Each match's scene seats its own player; a shot script goes on over the rematches.
    auto nextPlan = std::make_shared<std::size_t>(0);
    const auto seatPlayer = [&]() -> AutoPlayer& {
        auto& player = GameObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
        player.side = 1;
        player.useRollouts = false;  // no copies of a process that holds a network link
        player.seed = o.seed.value_or(0);
        if (skill)
            player.skill = *skill;
        else
            player.planSource = [script, nextPlan]() -> std::optional<ShotPlan> {
                if (*nextPlan >= script.size()) return std::nullopt;
                return script[(*nextPlan)++];
            };
        return player;
    };
    bool screenshotTaken = false;
    const auto screenshot = [&] {
        if (!offscreen || std::exchange(screenshotTaken, true)) return;
        offscreen->render();
        if (!frontend.writeScreenshot(*offscreen, o.screenshot))
            std::fprintf(stderr, "cushion: could not write %s\n", o.screenshot.c_str());
    };

    OnlineMatch::Outcome outcome = OnlineMatch::Outcome::unfinished;
    for (int rematchesLeft = o.rematches.value_or(0); match; --rematchesLeft) {
        const AutoPlayer& player = seatPlayer();
        while (match->outcome() == OnlineMatch::Outcome::playing && !rt.quitRequested()) {
            if (o.seconds && rt.clock().time >= *o.seconds) match->abandon("--seconds ran out");
            if (o.frames && rt.clock().frameCount >= *o.frames) match->abandon("--frames ran out");
            if (player.outOfPlans()) match->abandon("the shot script ran out");
            if (match->outcome() != OnlineMatch::Outcome::playing) break;
            if (match->waitingForOpponent()) std::this_thread::sleep_for(kWaitingFrame);
            rt.frame(kFrame);
        }
        outcome = match->outcome();
        std::optional<Paid> paid;
        if (o.stake) {
            const online::Matchmaking& referee = client.matchmaking();
            const auto recorded = outcome == OnlineMatch::Outcome::unfinished
                                      ? std::nullopt
                                      : awaitPayout(rt, referee, *match);
            paid = Paid{match->refereeMatch(), recorded ? recorded->payout : 0,
                        referee.wallet().coins()};
        }
        say(GlobalGameHandler::levelNumer,
            outcome == OnlineMatch::Outcome::won    ? "won"
            : outcome == OnlineMatch::Outcome::lost ? "lost"
                                                    : "unfinished",
            match->shots(), paid);
        if (outcome == OnlineMatch::Outcome::unfinished || !o.rematches) break;
        match = answerAfterMatch(rt, !o.invite.empty(), rematchesLeft > 0, screenshot);
    }
    // What the match's end said (the last rest, the referee's report, the leave) goes out
    // before the link closes with the process.
    for (int i = 0; i < 10; ++i) {
        client.poll(rt.clock().time);
        std::this_thread::sleep_for(kAgreementPoll);
    }
    screenshot();
    return outcome == OnlineMatch::Outcome::unfinished ? 3 : 0;
}
