/*
 * Runs one simulated player as a state machine that `tick` advances: it notes the time, polls the
 * network client, offers incoming events to the referee handler and then to the client, and last
 * plays whatever is due. The callbacks set in the constructor and in `onMatch` change the same
 * fields and stamp their times with `now_`, which is why `tick` sets it first. A full run goes
 * from signing up through seeking, playing, reported and recorded to done, and the second balance
 * closes it.
 */
#include "load/LoadPlayer.h"

#include <cmath>
#include <mutex>

#include "engine/core/Log.h"
#include "online/MatchProtocol.h"
#include "online/RefereeProtocol.h"

namespace {

namespace protocol = online::referee_protocol;

/// As many balls as a full rack: every rest carries all of them, as the game's does.
constexpr int kBallsOnTable = 16;
constexpr double kAimInterval = 1 / online::match::kAimPerSecond;

/// The network library's SCRAM sign-in goes wrong when two threads run one at the same time
/// (the server then says the password is wrong), so links that are not signed in (making the
/// account, signing in, resuming) take turns; signed-in links run side by side.
std::mutex signingIn;
/// Seconds the referee has to answer a balance before the player seeks without it.
constexpr double kBalanceWait = 10;

}  // namespace

LoadPlayer::LoadPlayer(online::Endpoint server, std::string name, std::string password, Pace pace,
                       unsigned seed)
    : client_(std::move(server), nullptr),
      name_(std::move(name)),
      password_(std::move(password)),
      pace_(pace),
      random_(seed) {
    // The callbacks hold `this`, so the player has to stay at one address for as long as its
    // client can call them.
    client_.onStatus = [this](online::OnlineClient::Status s) { onStatus(s); };
    client_.matchmaking().onMatch = [this](const online::Matchmaking::Match& m) { onMatch(m); };
}

void LoadPlayer::tick(double now) {
    now_ = now;
    // The account is made on the first tick and not in the constructor, so that the network work
    // starts on the thread that ticks.
    if (!started_) {
        started_ = true;
        client_.createAccount(name_, password_);
    }
    // The link is asked before the poll, so the poll that completes the sign-in still runs under
    // the lock. The lock is dropped before events are handled, which keeps the wait of other
    // players to the poll itself.
    std::unique_lock<std::mutex> turn(signingIn, std::defer_lock);
    if (!client_.link().signedIn()) turn.lock();
    client_.poll(now);
    if (turn.owns_lock()) turn.unlock();
    // Balances and the record are read here: the client's matchmaking does not keep them.
    for (online::XmppLink::Event& e : client_.link().takeEvents())
        if (e.kind != online::XmppLink::Event::Kind::stanza || !takeReferee(e.stanza))
            client_.handle(e, now);
    // Runs once, on the first tick after signing in. The search for an opponent waits for the
    // answer, so that the balance is known before a match can change it.
    if (stage_ == Stage::seeking && !askedBalance_) {
        askedBalance_ = true;
        online::Stanza here("presence");
        here.set("to", referee());
        client_.link().send(here);
        sendToReferee(online::Stanza(protocol::kBalance, protocol::kNamespace));
        balanceAskedAt_ = now;
    }
    // A referee that keeps no balances never answers; the match goes on without the coins.
    if (stage_ == Stage::seeking && !coinsBefore_ && !sought_ &&
        now - balanceAskedAt_ > kBalanceWait)
        seek();
    // A player that has reported still comes through here, because a shot struck before the stop
    // is owed its rest.
    if (stage_ == Stage::playing || stage_ == Stage::reported) play();
}

// Signing in and creating the account are steps on the way, and a repeated `signedIn` changes
// nothing once the player is past signing up. Another status ends the run unless it is already
// done.
void LoadPlayer::onStatus(online::OnlineClient::Status status) {
    using Status = online::OnlineClient::Status;
    if (status == Status::signedIn && stage_ == Stage::signingUp) {
        stage_ = Stage::seeking;
    } else if (status != Status::signingIn && status != Status::creatingAccount &&
               status != Status::signedIn && stage_ != Stage::done) {
        fail(online::OnlineClient::messageKey(status));
    }
}

void LoadPlayer::seek() {
    sought_ = true;
    client_.matchmaking().seek(1);
}

std::string LoadPlayer::referee() const { return "referee." + client_.server().xmppDomain(); }

void LoadPlayer::sendToReferee(online::Stanza payload) {
    online::Stanza message("message");
    message.set("to", referee());
    message.add(std::move(payload));
    client_.link().send(message);
}

// The first match is kept and later ones are ignored. `link_` is made before `matchMessages` is
// set, since that handler uses it unchecked.
void LoadPlayer::onMatch(const online::Matchmaking::Match& match) {
    if (match_) return;
    match_ = match;
    link_ = std::make_unique<online::MatchLink>(
        [this](online::Stanza s) { client_.link().send(s); }, match.opponent);
    link_->onShot = [this](const online::MatchLink::Shot& s) {
        shotsTaken_.push_back({s.seq, now_});
    };
    link_->onRest = [this](const online::MatchLink::Rest&) {
        ++restsTaken_;
        beginTurn();
    };
    // Only the first aim after our own rest is timed: with the rest sent at 10.0 and an aim taken
    // at 10.3, 0.3 is stored and the mark cleared, so the aims that follow add nothing.
    link_->onAim = [this](const online::MatchLink::Aim&) {
        ++aimsTaken_;
        if (waitingSince_) roundTrips_.push_back(now_ - *waitingSince_);
        waitingSince_.reset();
    };
    client_.matchmaking().matchMessages = [this](const online::Stanza& s) {
        return link_->handle(s);
    };
    stage_ = Stage::playing;
    // The breaker opens the play; the other side gets its first turn from the breaker's rest.
    if (online::bareJid(match.breaker) == client_.jid()) beginTurn();
}

// True means the stanza is used up and the client never sees it. A balance has no mark of which
// request it answers, so the stage decides whether it counts as before or after the match.
bool LoadPlayer::takeReferee(const online::Stanza& stanza) {
    if (stanza.name != "message" || online::bareJid(stanza.attr("from")) != referee()) return false;
    if (const auto* balance = stanza.child(protocol::kBalance, protocol::kNamespace)) {
        long coins = 0;
        try {
            // `stol` throws when the text does not start with a number and when the number
            // overflows a long.
            coins = std::stol(balance->attr(protocol::kCoins));
        } catch (const std::exception&) {
            fail("a balance without a number");
            return true;
        }
        // An answer that comes after the wait has run out finds `sought_` set and is dropped:
        // `coinsBefore_` stays empty and no second search starts.
        if (stage_ == Stage::seeking && !coinsBefore_ && !sought_) {
            coinsBefore_ = coins;
            seek();
        } else if (stage_ == Stage::recorded) {
            coinsAfter_ = coins;
            stage_ = Stage::done;
        }
        return true;
    }
    if (const auto* refused = stanza.child(protocol::kRefused, protocol::kNamespace)) {
        fail("the referee refused the match: " + refused->attr(protocol::kReason));
        return true;
    }
    const online::Stanza* record = stanza.child(protocol::kRecorded, protocol::kNamespace);
    if (!record) return false;
    if (match_ && record->attr(protocol::kMatchId) == match_->id && recordedRule_.empty()) {
        recordedRule_ = record->attr(protocol::kRule);
        stage_ = Stage::recorded;
        // The stage is already `recorded` here, so the answer will be taken as the balance after
        // the match.
        sendToReferee(online::Stanza(protocol::kBalance, protocol::kNamespace));
    }
    return true;
}

// The thinking time includes the roll: with a pace of 4 and 1.5 seconds it is drawn from 2 to 6,
// which leaves 0.5 to 4.5 for lining up, and the rest follows 4 seconds after the turn's start on
// average.
void LoadPlayer::beginTurn() {
    if (stopped_) return;
    myTurn_ = true;
    struck_ = false;
    // Players take their time differently, so the matches do not strike in step.
    std::uniform_real_distribution<double> think(0.5 * pace_.shotEvery, 1.5 * pace_.shotEvery);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    // At least one aim goes first: the other side hears that its rest was taken.
    strikeAt_ = now_ + std::max(kAimInterval, think(random_) - pace_.roll);
    const double a = angle(random_);
    aimX_ = std::cos(a);
    aimY_ = std::sin(a);
}

// A call does at most one thing: send an aim, strike, or send the rest. `struck_` tells lining up
// from waiting for the balls.
void LoadPlayer::play() {
    if (!myTurn_) return;
    if (!struck_) {
        // Giving up the turn before the strike sends no rest, so the other side gets no new turn
        // either and the play ends on both sides.
        if (stopped_) {
            myTurn_ = false;
            return;
        }
        if (now_ < strikeAt_) {
            // `lastAim_` starts far in the past, so the first aim goes out at once.
            if (now_ - lastAim_ >= kAimInterval) {
                lastAim_ = now_;
                link_->sendAim(aimX_, aimY_, now_);
                ++aimsSent_;
            }
            return;
        }
        std::uniform_int_distribution<int> strength(1, online::match::kMaxStrength);
        std::uniform_real_distribution<double> offset(-0.5, 0.5);
        online::MatchLink::Shot shot;
        shot.aimX = aimX_;
        shot.aimY = aimY_;
        shot.strength = strength(random_);
        shot.spin = {offset(random_), offset(random_), 0};
        // `sendShot` returns the shot's number, by which this stamp can be paired with the one the
        // opponent keeps in `shotsTaken_`.
        shotsSent_.push_back({link_->sendShot(shot), now_});
        struck_ = true;
        restAt_ = now_ + pace_.roll;
        return;
    }
    if (now_ < restAt_) return;
    std::uniform_real_distribution<double> spot(-1, 1);
    online::MatchLink::Rest rest;
    rest.verdict = "turn_over";
    for (int n = 0; n < kBallsOnTable; ++n)
        rest.balls.push_back({n, {spot(random_), spot(random_), 0}});
    link_->sendRest(rest);
    ++restsSent_;
    myTurn_ = false;
    waitingSince_ = now_;
}

// Needs the stage `playing`, which `onMatch` sets after making `link_`; leaving that stage makes a
// second call do nothing.
void LoadPlayer::report() {
    if (stage_ != Stage::playing || !match_) return;
    client_.matchmaking().report(match_->id, match_->breaker, int(link_->lastShot()));
    stage_ = Stage::reported;
}

// The first reason is kept, so an error that follows from it, such as a lost link, does not
// replace it.
void LoadPlayer::fail(std::string why) {
    if (stage_ == Stage::failed) return;
    engine::Log::print("load: ", name_, " gave up: ", why);
    failure_ = std::move(why);
    stage_ = Stage::failed;
}
