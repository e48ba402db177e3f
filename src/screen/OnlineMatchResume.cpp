// Coming back into a match: after a new session the device asks the other where the match
// stands and the table is put back to the last position after a hand-over; the match under
// way is kept in the prefs store so that a killed game goes back into it.

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "online/OnlineSession.h"
#include "screen/GameControllerScript.h"
#include "screen/OnlineMatch.h"
#include "screen/OnlinePanels.h"

using namespace engine;
using online::MatchLink;
using Position = MatchLink::Position;

namespace {

// Sides count from 1, so `shots_` and `pots_` are indexed by them directly and 0 is left in
// `lastPotSide_` for neither side.
constexpr int kMe = OnlinePanels::kMe;
constexpr int kOpponent = OnlinePanels::kOpponent;

/// Seconds of the calendar: a saved match outlives the process that saved it.
double calendarSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Empty when there is no session.
std::string ownJid() {
    OnlineSession* session = OnlineSession::existing();
    return session ? session->client().jid() : "";
}

// Taken from the steady clock, so a change of the device's calendar time does not move the wait
// for a sync's answer.
double secondsSince(std::chrono::steady_clock::time_point then) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - then).count();
}

/// The other device's position as this device counts it.
Position asSeenHere(const Position& theirs) {
    // Starts as a copy, because the last shot, the balls, the lives and the cue ball in hand mean
    // the same on both devices. Only what is told as "my" and "your" is swapped: theirs with
    // `myTurn` true and shots 3 to 2 becomes `myTurn` false and shots 2 to 3 here.
    Position mine = theirs;
    mine.myTurn = !theirs.myTurn;
    mine.myShots = theirs.yourShots;
    mine.yourShots = theirs.myShots;
    mine.myPots = theirs.yourPots;
    mine.yourPots = theirs.myPots;
    using LastPot = Position::LastPot;
    mine.lastPot = theirs.lastPot == LastPot::me    ? LastPot::you
                   : theirs.lastPot == LastPot::you ? LastPot::me
                                                    : LastPot::none;
    return mine;
}

// For the log only. Balls are paired by number, and one potted in either position is passed over,
// so a ball potted on just one device does not show in the result; with no pair left it is 0.
double largestDistance(const Position& a, const Position& b) {
    double largest = 0;
    for (const MatchLink::Ball& x : a.balls)
        for (const MatchLink::Ball& y : b.balls)
            if (x.number == y.number && !x.potted && !y.potted)
                largest = std::max(
                    largest, std::hypot(x.position.x - y.position.x, x.position.y - y.position.y,
                                        x.position.z - y.position.z));
    return largest;
}

}  // namespace

void OnlineMatch::watchSessions(online::OnlineClient& client,
                                std::function<void(const Pending&)> start) {
    // The order of the tests decides what a new session does. A match being played asks the other
    // device where it stands, a match already pending is left to start, and only with neither is
    // the saved one looked for.
    client.onSession = [&client, start = std::move(start)] {
        if (OnlineMatch* m = current(); m && m->outcome_ == Outcome::playing) return m->resync();
        if (pending_) return;
        if (auto saved = savedMatch(client)) {
            Log::print("online: back into the match against ", saved->peer);
            if (start) start(*saved);
        }
    };
}

std::optional<OnlineMatch::Pending> OnlineMatch::savedMatch(const online::OnlineClient& client) {
    const std::string text = PlayerPrefs::GetString(kSavedMatchKey);
    // Empty text is how `forgetSavedMatch` and `clear` below leave the store, so it means no saved
    // match and is not worth a log line.
    if (text.empty()) return std::nullopt;
    const auto clear = [](const std::string& why) {
        Log::print("online: the saved match ", why, "; cleared");
        PlayerPrefs::SetString(kSavedMatchKey, "");
        return std::nullopt;
    };
    // Not const: a key missing reads as null, which no test below takes.
    nlohmann::json saved = nlohmann::json::parse(text, nullptr, false);
    // Text that does not parse gives a discarded value rather than an exception; `is_object` is
    // false for it, and the tests after it are not run. The two coin balances are not asked for
    // here, since they fall back to 0 when missing.
    if (!saved.is_object() || !saved["peer"].is_string() || !saved["account"].is_string() ||
        !saved["level"].is_number_integer() || !saved["breaks"].is_boolean() ||
        !saved["match"].is_string() || !saved["stake"].is_number_integer() ||
        !saved["seen"].is_number())
        return clear("does not read");
    // Another account's match is not cleared, so that account can still find it when it signs in
    // on this device.
    if (saved["account"].get<std::string>() != client.jid()) {
        Log::print("online: the saved match is ", saved["account"].get<std::string>(), "'s, not ",
                   client.jid(), "'s; left alone");
        return std::nullopt;
    }
    // A negative time means the calendar clock now reads earlier than when the match was saved.
    // How long the player was away cannot be told then, so the match is dropped just as one left
    // too long. Exactly `kForfeitSeconds` still counts as in time.
    const double away = calendarSeconds() - saved["seen"].get<double>();
    if (away > kForfeitSeconds || away < 0)
        return clear("against " + saved["peer"].get<std::string>() + " was left " +
                     std::to_string(long(away)) + " s ago, past the " +
                     std::to_string(int(kForfeitSeconds)) + " s a side may be away");
    Pending match;
    match.peer = saved["peer"].get<std::string>();
    match.level = saved["level"].get<int>();
    match.iBreak = saved["breaks"].get<bool>();
    match.refereeMatch = saved["match"].get<std::string>();
    match.stake = saved["stake"].get<int>();
    match.coins = saved.value("coins", 0LL);
    match.opponentCoins = saved.value("opponentCoins", 0LL);
    // Makes `listenForResume` want a sync from the start, as the new scene's table knows nothing
    // of the shots played before.
    match.rejoin = true;
    return match;
}

void OnlineMatch::saveMatch() const {
    // The keys and the kinds of value must stay in step with `savedMatch`, which clears a saved
    // match whose required keys are missing or of another kind.
    const nlohmann::json saved = {
        {"peer", match_.peer},          {"account", ownJid()},
        {"level", match_.level},        {"breaks", match_.iBreak},
        {"match", match_.refereeMatch}, {"stake", match_.stake},
        {"coins", match_.coins},        {"opponentCoins", match_.opponentCoins},
        {"seen", calendarSeconds()}};
    PlayerPrefs::SetString(kSavedMatchKey, saved.dump());
}

void OnlineMatch::forgetSavedMatch() const {
    // Writes only when there is something to clear.
    if (!PlayerPrefs::GetString(kSavedMatchKey).empty()) PlayerPrefs::SetString(kSavedMatchKey, "");
}

void OnlineMatch::listenForResume() {
    const Ref<OnlineMatch> self(this);
    // A sync is not answered on the spot while the match is played: the table may be moving. The
    // number is kept for `resumeStep`, a newer one replacing it. Once the match has an outcome
    // here there is no position to wait for, and the other side is told at once that it is over.
    link_->onSync = [self](long theirLast) {
        OnlineMatch* m = self.get();
        if (!m) return;
        m->heard();
        if (m->outcome_ == Outcome::playing)
            m->syncOwed_ = theirLast;
        else
            m->link_->sendOver();
    };
    // Held like the sync, since putting the table back in the middle of a shot would clash with
    // the rolling balls. Only the newest position is kept.
    link_->onPosition = [self](const Position& theirs) {
        if (OnlineMatch* m = self.get()) {
            m->heard();
            m->positionHeard_ = theirs;
        }
    };
    // The saved match goes first, so that the next session does not lead back into a match the
    // other side no longer has.
    link_->onOver = [self] {
        if (OnlineMatch* m = self.get()) {
            m->forgetSavedMatch();
            m->abandon(m->match_.peer + " has no match under way with this player");
        }
    };
    online::Matchmaking& referee = OnlineSession::existing()->client().matchmaking();
    recordedBefore_ = referee.onRecorded;
    // The handler found in place is called before this match's own, so whoever listened earlier
    // still hears each result.
    referee.onRecorded = [self, before = recordedBefore_](const online::Matchmaking::Recorded& r) {
        if (before) before(r);
        if (OnlineMatch* m = self.get()) m->takeRecorded(r);
    };
    if (match_.rejoin) syncWanted_ = true;
}

// Only notes that a sync is wanted; `resumeStep` sends it once the table can be compared. Until it
// is sent and answered, `mayPlayOn` holds play back. A match with a referee's id is also announced
// to the referee.
void OnlineMatch::resync() {
    Log::print("online: a new session in the match against ", match_.peer,
               "; asking where the match stands");
    if (!match_.refereeMatch.empty())
        if (OnlineSession* session = OnlineSession::existing())
            session->client().matchmaking().announce();
    syncWanted_ = true;
}

// `syncWanted_` covers the time before the question is sent and `syncAsked()` the time until its
// answer, so there is no gap between them in which a shot could be struck from a position about to
// be replaced.
bool OnlineMatch::mayPlayOn() const {
    OnlineSession* session = OnlineSession::existing();
    return session && session->client().link().signedIn() && !syncWanted_ && !link_->syncAsked();
}

// Nothing is rolling, no heard shot waits to be played, and the cue has nothing under way. Without
// a cue controller the table does not count as settled.
bool OnlineMatch::settledHere() const {
    const CueController* cc = cue();
    return cc && !myShotRolling_ && !theirShotRolling_ && shotsHeard_.empty() &&
           !cc->ballsInMovement && !cc->dataSent && !GlobalGameHandler::isShoot;
}

// The second case is an opponent's shot whose balls have stopped here while its rest has not come.
// If the shooter's game was killed that rest never comes, `theirShotRolling_` stays set and the
// table would never count as settled, so the sync must be let through here.
bool OnlineMatch::canSync() const {
    return confirmed_ && (settledHere() || (theirShotRolling_ && theirBallsAtRest_));
}

Position OnlineMatch::positionHere() const {
    const GameManager& gm = GameManager::Instance();
    Position at;
    at.last = link_->lastShot();
    for (std::size_t i = 0; i < gm.balls.size(); ++i)
        if (GameObject* ball = gm.balls[i].get()) {
            const LockZPosition* state = ball->GetComponent<LockZPosition>();
            const Vec3 p = ball->transform().position();
            // A ball's number is its index in `gm.balls`, so a missing object leaves a gap and
            // does not shift the others. Potted means its `LockZPosition` is no longer active; a
            // ball without that component counts as on the table.
            at.balls.push_back({int(i), {p.x, p.y, p.z}, state && !state->ballActive});
        }
    // A life cost still pending is taken off already, so the position carries the count as it will
    // stand.
    at.lives = GlobalGameHandler::RemaningLifes - CueController::pendingLifeCost();
    at.myTurn = myTurn();
    at.cueBallInHand = gm.hasCueInHand;
    at.myShots = shots_[kMe];
    at.yourShots = shots_[kOpponent];
    at.myPots = pots_[kMe];
    at.yourPots = pots_[kOpponent];
    at.lastPot = lastPotSide_ == kMe         ? Position::LastPot::me
                 : lastPotSide_ == kOpponent ? Position::LastPot::you
                                             : Position::LastPot::none;
    return at;
}

void OnlineMatch::keepConfirmed() {
    // The saved match's time is renewed with each position, so that a killed game knows how
    // long it was away.
    confirmed_ = positionHere();
    saveMatch();
}

// The order matters. A position heard is taken first, so that `confirmed_` is the newest when an
// owed sync is answered from it, and this side's own question goes last with that same shot
// number. While the table cannot be synced, everything heard stays in its slot for a later step.
void OnlineMatch::resumeStep() {
    if (!confirmed_ && settledHere()) keepConfirmed();
    if (!canSync()) return;
    // The slot is emptied before the call, so each position is handled once.
    if (positionHeard_) takePosition(*std::exchange(positionHeard_, std::nullopt));
    if (syncOwed_) answerSync(*std::exchange(syncOwed_, std::nullopt));
    // A question may be lost with its connection, so it is asked again after `kSyncAgainSeconds`
    // without an answer.
    const bool unanswered = link_->syncAsked() && secondsSince(syncSent_) > kSyncAgainSeconds;
    if (syncWanted_ || unanswered) {
        // Back after its forfeit, this side may have heard the referee's result before the
        // match's scene was up: the match is over, not resumed.
        if (OnlineSession* session = OnlineSession::existing())
            if (const auto& recorded = session->client().matchmaking().lastRecorded();
                recorded && recorded->matchId == match_.refereeMatch)
                return takeRecorded(*recorded);
        syncWanted_ = false;
        syncSent_ = std::chrono::steady_clock::now();
        link_->sendSync(confirmed_->last);
    }
}

// With this side confirmed at shot 5: a sync from 7 sends position 5 and asks back, and the other
// side keeps its own, as 5 is behind 7. A sync from 5 or 3 gets position 5 to take over. If shot 6
// was heard here but never confirmed, the table first goes back to 5.
void OnlineMatch::answerSync(long theirLast) {
    const long mine = confirmed_->last;
    if (theirLast > mine) {
        // The other device took a rest this one missed: it has the position to go on from.
        Log::print("online: ", match_.peer, " is ahead, at shot ", theirLast, " to ", mine,
                   " here; asking back");
        link_->sendPosition(*confirmed_);
        syncWanted_ = true;
        return;
    }
    if (link_->lastShot() > mine) {
        // A shot heard whose rest will never come: its shooter lost it (the game was killed)
        // and strikes it again from the last position.
        Log::print("online: shot ", link_->lastShot(), " of ", match_.peer,
                   " is dropped; it is played again from shot ", mine);
        restore(*confirmed_);
    }
    link_->sendPosition(*confirmed_);
}

// Only an older position is refused. One with the same shot number is taken too, which evens out
// small differences in where the balls came to rest on the two devices.
void OnlineMatch::takePosition(const Position& theirs) {
    const Position mine = asSeenHere(theirs);
    if (mine.last < confirmed_->last) {
        Log::print("online: the position after shot ", mine.last, " is behind shot ",
                   confirmed_->last, " here; kept this one");
        return;
    }
    Log::print("online: synced to the position after shot ", mine.last, "; largest difference ",
               largestDistance(mine, *confirmed_), " from the last here (shot ", confirmed_->last,
               ")");
    restore(mine);
}

// Puts table, turn, counts and numbering back to `mine`, which must already be told from this
// device's side. The caller may pass `*confirmed_` itself, so nothing here may clear `confirmed_`
// before its last use.
void OnlineMatch::restore(const Position& mine) {
    CueController* cc = cue();
    GameManager& gm = GameManager::Instance();
    MatchLink::Rest table;
    // Only the balls go into this rest; turn, lives and counts are set directly further down.
    table.balls = mine.balls;
    reconcilePots(table);
    snapBalls(table);
    // The position has its lives counted and its verdict applied: nothing of the shot that
    // rolled here since is owed.
    GlobalGameHandler::isShoot = false;
    GlobalGameHandler::isballPocket = GlobalGameHandler::WhiteBallPoted = false;
    LockZPosition::isStiger = false;
    gm.wasFault = false;
    gm.ballsStriked = mine.last > 0;
    gm.ballTouchBeforeStrike.clear();
    cc->handOver(false);
    gm.offlinePlayerTurn = mine.myTurn ? kMe : kOpponent;
    gm.hasCueInHand = mine.cueBallInHand;
    // The hand is placed over ball 0 after `snapBalls` has moved it, keeping its own depth. With
    // no ball 0 it stays where it is.
    if (GameObject* hand = cc->ballHand.get()) {
        hand->SetActive(mine.cueBallInHand);
        const Vec3 ball = gm.balls.empty() || !gm.balls[0].get()
                              ? hand->transform().position()
                              : gm.balls[0]->transform().position();
        hand->transform().setPosition({ball.x, ball.y, hand->transform().position().z});
    }
    GlobalGameHandler::RemaningLifes = mine.lives;
    shots_[kMe] = mine.myShots;
    shots_[kOpponent] = mine.yourShots;
    pots_[kMe] = mine.myPots;
    pots_[kOpponent] = mine.yourPots;
    lastPotSide_ = mine.lastPot == Position::LastPot::me    ? kMe
                   : mine.lastPot == Position::LastPot::you ? kOpponent
                                                            : 0;
    myShotRolling_ = theirShotRolling_ = theirBallsAtRest_ = false;
    // Shots and rests up to the position's number are already part of it and would be applied
    // twice. With a position after shot 5, numbers 4 and 5 go and 6 stays to be played.
    const auto stale = [&](const auto& heard) { return heard.seq <= mine.last; };
    shotsHeard_.erase(std::remove_if(shotsHeard_.begin(), shotsHeard_.end(), stale),
                      shotsHeard_.end());
    restsHeard_.erase(std::remove_if(restsHeard_.begin(), restsHeard_.end(), stale),
                      restsHeard_.end());
    // Numbering goes on from the position's shot. Left at a dropped shot, the link would be ahead
    // of `confirmed_` and `answerSync` would drop that shot over again.
    link_->rewind(mine.last);
    if (GameControllerScript* screen = GameControllerScript::gameController.get()) {
        screen->resetTimers(gm.offlinePlayerTurn, false);
        // The label stops at 0, while `RemaningLifes` keeps the count as it came.
        if (Text* label = screen->RemainingLifeTxt.get())
            label->text = std::to_string(std::max(mine.lives, 0));
    }
    if (OnlinePanels* panels = OnlinePanels::instance.get())
        panels->setTurn(myTurn() ? kMe : kOpponent);
    confirmed_ = mine;
    Log::print("online: shot ", mine.last, " done; pots ", pots_[kMe], " to ", pots_[kOpponent],
               ", lives ", GlobalGameHandler::RemaningLifes, " (position)");
}

// Reached both from the referee's message and from `resumeStep`, so the same result can arrive
// twice. Another match's result, or one that comes when this match already has its outcome, does
// nothing.
void OnlineMatch::takeRecorded(const online::Matchmaking::Recorded& r) {
    if (r.matchId != match_.refereeMatch || outcome_ != Outcome::playing) return;
    Log::print("online: the referee recorded match ", r.matchId, " by the rule \"", r.rule,
               "\", won by ", r.winner.empty() ? "nobody" : r.winner);
    // Set first, so that it already stands when the match is abandoned or finished below.
    endedByReferee_ = true;
    if (r.winner.empty()) return abandon("the referee recorded no winner");
    // The winner's jid is cut to its bare form, since one naming a device as well would not equal
    // this player's own.
    finish(online::bareJid(r.winner) == ownJid() ? Outcome::won : Outcome::lost);
}

// The classic locale keeps the point as decimal sign whatever the device's language, so the texts
// of two devices can be compared. Ball 3 at (1.5, -2) and a potted ball 4 read "3 1.500 -2.000; 4
// potted; ".
std::string OnlineMatch::tableText() const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(3);
    for (const MatchLink::Ball& b : positionHere().balls) {
        out << b.number << (b.potted ? " potted" : "");
        if (!b.potted) out << " " << b.position.x << " " << b.position.y;
        out << "; ";
    }
    return out.str();
}
