#include <chrono>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "online/MatchProtocol.h"
#include "online/OnlineSession.h"
#include "scenes/GameSetup.h"
#include "screen/OnlineMatch.h"
#include "screen/WinnerScreen.h"

// After an online match: the rematch both players may ask for, and leaving (the <rematch/>
// and <leave/> of MatchProtocol.h).

using namespace engine;

namespace {

/// "... left" stays this long on the winner screen before it goes back to the menu.
constexpr float kLeftShownSeconds = 3;

std::chrono::steady_clock::time_point answerDeadline() {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(online::match::kRematchAnswerSeconds));
}

online::Matchmaking* matchmaking() {
    OnlineSession* session = OnlineSession::existing();
    return session ? &session->client().matchmaking() : nullptr;
}

}  // namespace

void OnlineMatch::listenAfterMatch() {
    const Ref<OnlineMatch> self(this);
    link_->onRematch = [self](long seq) {
        if (OnlineMatch* m = self.get()) m->heardRematch(seq);
    };
    link_->onLeave = [self](long seq) {
        if (OnlineMatch* m = self.get()) m->heardLeave(seq);
    };
    // Numbered on from the match before, a rematch takes nothing of that match for its own.
    if (rematchAgreedWith_ && rematchAgreedWith_->peer == match_.peer) {
        shotsBefore_ = rematchAgreedWith_->lastShot;
        link_->rewind(shotsBefore_);
        Log::print("online: a rematch; its shots go on from shot ", shotsBefore_);
    }
    rematchAgreedWith_.reset();
}

bool OnlineMatch::theyAsked() const {
    return theirRematch_ != 0 && theirRematch_ == link_->lastShot();
}

bool OnlineMatch::theyLeft() const { return theirLeave_ != 0 && theirLeave_ == link_->lastShot(); }

void OnlineMatch::wireRematch(WinnerScreen& screen) {
    const Ref<OnlineMatch> self(this);
    screen.onRematch = screen.onAcceptRematch = [self] {
        if (OnlineMatch* m = self.get()) m->askRematch();
    };
    screen.onLeave = [self] {
        if (OnlineMatch* m = self.get()) m->leaveAfterMatch();
    };
}

void OnlineMatch::showAnswersHeard() {
    if (theyLeft())
        heardLeave(theirLeave_);
    else if (theyAsked())
        heardRematch(theirRematch_);
}

void OnlineMatch::askRematch() {
    if (rematchAsked_ || leaveSent_ || theyLeft() || outcome_ == Outcome::playing ||
        outcome_ == Outcome::unfinished)
        return;
    rematchAsked_ = true;
    // The referee lets the first to open break, so the side breaking next opens first.
    if (staked() && !match_.iBreak)
        if (online::Matchmaking* referee = matchmaking())
            referee->open(match_.peer, match_.stake, match_.level);
    link_->sendRematch();
    Log::print("online: rematch asked of ", match_.peer);
    if (!rematchLapses_) rematchLapses_ = answerDeadline();
    if (theyAsked()) rematchAgreed();
}

void OnlineMatch::heardRematch(long seq) {
    theirRematch_ = seq;
    // One that comes before this side's result is shown with it.
    if (outcome_ == Outcome::playing || outcome_ == Outcome::unfinished || leaveSent_) return;
    if (!rematchLapses_) rematchLapses_ = answerDeadline();
    if (rematchAsked_) return rematchAgreed();
    if (WinnerScreen* screen = WinnerScreen::instance.get())
        screen->showRematchOffer(screen->opponent());
}

void OnlineMatch::heardLeave(long seq) {
    theirLeave_ = seq;
    if (outcome_ == Outcome::playing || outcome_ == Outcome::unfinished || leaveSent_ ||
        rematchAgreed_ || menuAt_)
        return;
    Log::print("online: ", match_.peer, " left");
    rematchLapses_.reset();
    if (WinnerScreen* screen = WinnerScreen::instance.get()) screen->showOpponentLeft();
    menuAt_ = Time::time() + kLeftShownSeconds;
}

void OnlineMatch::rematchAgreed() {
    if (rematchAgreed_) return;
    rematchAgreed_ = true;
    rematchAgreedWith_ = Rematch{match_.peer, link_->lastShot()};
    // What the other device sends from now on is the rematch's: it waits for its scene.
    if (OnlineSession* session = OnlineSession::existing()) holdMatchMessages(session->client());
    Log::print("online: rematch agreed with ", match_.peer, "; ",
               match_.iBreak ? "the opponent breaks" : "this side breaks");
    if (!staked()) return startRematch();
    // The breaker's open went before its ask; the referee's <match/> loads the scene.
    if (match_.iBreak)
        if (online::Matchmaking* referee = matchmaking())
            referee->open(match_.peer, match_.stake, match_.level);
    rematchLapses_ = answerDeadline();
}

void OnlineMatch::startRematch() {
    Pending next;
    next.peer = match_.peer;
    next.level = match_.level;
    next.iBreak = !match_.iBreak;
    setPending(next);
    chooseLevel(match_.level);
    SceneManager::LoadScene("GameScene");
}

void OnlineMatch::leaveAfterMatch() {
    rematchAgreedWith_.reset();
    rematchLapses_.reset();
    menuAt_.reset();
    if (!leaveSent_ && !theyLeft()) {
        link_->sendLeave();
        Log::print("online: left the match with ", match_.peer);
    }
    leaveSent_ = true;
    // An open that no rematch will answer is taken back.
    if (staked())
        if (online::Matchmaking* referee = matchmaking()) referee->cancel();
}

void OnlineMatch::leftAfterMatch() {
    const bool decided = outcome_ == Outcome::won || outcome_ == Outcome::lost;
    if (decided && !rematchAgreed_ && !leaveSent_) leaveAfterMatch();
}

void OnlineMatch::afterMatchStep() {
    const bool leftRead = menuAt_ && Time::time() >= *menuAt_;
    const bool lapsed = rematchLapses_ && std::chrono::steady_clock::now() >= *rematchLapses_;
    if (!leftRead && !lapsed) return;
    if (lapsed)
        Log::print("online: no rematch with ", match_.peer, " within ",
                   int(online::match::kRematchAnswerSeconds), " s; leaving");
    menuAt_.reset();
    rematchLapses_.reset();
    if (WinnerScreen* screen = WinnerScreen::instance.get())
        screen->leave();  // as the player's tap: the other side hears, the menu opens
    else
        Log::line("online: no winner screen to leave the match by");
}
