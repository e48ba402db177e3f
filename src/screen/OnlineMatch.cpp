/*
 * Replays each shot on two devices: the side at the table strikes, judges the outcome and sends
 * it, and the other side plays the same strike and then adopts that outcome. Link callbacks queue
 * shots and rests, and Update and ballsAtRest take them out once this table is ready for them. A
 * shot struck here runs through sendStrike, ballsAtRest and sendRest; one heard runs through
 * playHeardShot, ballsAtRest and takeRest, and both end in afterHandOver. checkEnd then picks a
 * winner and finish closes the match. The turn, faults and lives live in GameManager and
 * GlobalGameHandler, so the order of writes matters.
 */
#include "screen/OnlineMatch.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "engine/time/Time.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "match/StaticStrings.h"
#include "online/MatchProtocol.h"
#include "online/OnlineSession.h"
#include "screen/ChatPhrases.h"
#include "screen/ChatPicker.h"
#include "screen/GameControllerScript.h"
#include "screen/OnlinePanels.h"
#include "screen/WinnerScreen.h"

using namespace engine;
using online::MatchLink;

engine::Ref<OnlineMatch> OnlineMatch::current_;

namespace {

// The sides also index pots_ and shots_, where slot 0 stays unused; that leaves 0 free in
// lastPotSide_ to mean nobody has potted yet.
constexpr int kMe = OnlinePanels::kMe;
constexpr int kOpponent = OnlinePanels::kOpponent;
static_assert(online::match::kMaxPhrase == ChatPhrases::kCount,
              "a phrase id the other device may send is one this device can show");
// The pockets are looked up by name, Pot1 to Pot6, so this count and the scene's object names have
// to agree.
constexpr int kPockets = 6;
/// Messages kept while the match's scene loads: a break, its aim and its rest, many times.
constexpr std::size_t kEarlyMessages = 256;

/// The rules' messages a verdict may carry; anything else from the network is not one.
bool knownMessage(const std::string& m) {
    // An empty message is accepted, since a verdict need not carry one. For an unknown message
    // takeRest clears the text but keeps the fault flag that came with it.
    return m.empty() || m == StaticStrings::faultCueBallDidntStrike ||
           m == StaticStrings::potedCueBall || m == StaticStrings::invalidStrike ||
           m == StaticStrings::invalidShotNoBandContact;
}

// Null for an empty slot as well as for a ball without the component, so callers check before
// using it.
LockZPosition* ballState(const Ref<GameObject>& ball) {
    GameObject* g = ball.get();
    return g ? g->GetComponent<LockZPosition>() : nullptr;
}

// A ball without a LockZPosition counts as in play; only a missing object or a cleared ballActive
// takes it out.
bool inPlay(const Ref<GameObject>& ball) {
    const LockZPosition* state = ballState(ball);
    return ball.get() && (!state || state->ballActive);
}

MatchLink::Point pointOf(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 vecOf(const MatchLink::Point& p) { return {float(p.x), float(p.y), float(p.z)}; }

/// The pocket nearest `at`, whose trigger takes the ball the way a shot would.
Collider* nearestPocket(const Vec3& at) {
    // While best is null the first trigger found wins outright, so nearest needs no large starting
    // value; at equal distance the lower number stays. The result is null when no pocket has a
    // collider, and reconcilePots then leaves the ball undropped.
    Collider* best = nullptr;
    float nearest = 0;
    for (int i = 1; i <= kPockets; ++i)
        if (GameObject* pot = GameObject::Find("Pot" + std::to_string(i)))
            if (auto* trigger = pot->GetComponent<Collider>()) {
                const float d = planeDistance(pot->transform().position(), at);
                if (!best || d < nearest) best = trigger, nearest = d;
            }
    return best;
}

/// The account's name as the players see it: its address up to the '@'.
std::string accountName(const std::string& jid) {
    // Without an '@' find returns npos, and substr then keeps the whole string.
    const std::string bare = online::bareJid(jid);
    return bare.substr(0, bare.find('@'));
}

std::string myAccountName() {
    OnlineSession* session = OnlineSession::existing();
    return session ? accountName(session->client().jid()) : "";
}

/// What the match screen's lives label shows.
std::string livesShown() {
    // Serves the log lines of both kinds of shot, so that the two devices' logs can be compared; a
    // missing screen or label gives a question mark instead of failing.
    GameControllerScript* screen = GameControllerScript::gameController.get();
    const Text* label = screen ? screen->RemainingLifeTxt.get() : nullptr;
    return label ? label->text : "?";
}

/// Both devices start the next shot from balls at rest and asleep: a ball moved by code
/// wakes, and an awake ball resting against another would be nudged by the solver.
void settle(GameObject& ball) {
    if (auto* body = ball.GetComponent<Rigidbody>()) body->Sleep();
}

}  // namespace

// Swaps the client's handler for one that stores whole stanzas in the static early_, which
// listen() replays. One child in the match namespace is enough, and returning from inside the loop
// keeps a stanza with several from being stored twice. Other stanzas, and match messages beyond
// the limit, return false.
void OnlineMatch::holdMatchMessages(online::OnlineClient& client) {
    client.matchmaking().matchMessages = [](const online::Stanza& s) {
        for (const online::Stanza& c : s.children)
            if (c.attr("xmlns") == online::match::kNamespace && early_.size() < kEarlyMessages) {
                early_.push_back(s);
                return true;
            }
        return false;
    };
}

// The pending match is used up on both paths, so a later scene can't join it a second time. The
// session check has to come first because listen() takes the session as given.
void OnlineMatch::joinIfPending() {
    if (!pending_) return;
    if (!OnlineSession::existing()) {
        Log::line("online: a match is pending but nobody is signed in; playing offline");
        pending_.reset();
        return;
    }
    // Before the match screen and the cue controller start: they read the sides' roles.
    Runtime::current().setExecutionOrder<OnlineMatch>(-200);
    auto& match = GameObject::Create("OnlineMatch").AddComponent<OnlineMatch>();
    // Copied before pending_ is reset and before listen(), which builds the link from match_.peer.
    match.match_ = *pending_;
    pending_.reset();
    current_ = Ref<OnlineMatch>(&match);
    // Listening starts with the scene, before its first frame: the other device may strike
    // its break before this one's first frame has run.
    match.listen();
}

// Builds the link, sets its callbacks, points the client's handler at it and only then replays the
// held messages. The callbacks have to be in place before the replay, or an early break would
// reach the link with nobody to queue it.
void OnlineMatch::listen() {
    online::OnlineClient& client = OnlineSession::existing()->client();
    link_ = std::make_shared<MatchLink>([&client](online::Stanza s) { client.link().send(s); },
                                        match_.peer);
    // The callbacks go through a Ref and test it each time, because the client's handler shares
    // ownership of the link and can keep it beyond this behaviour's life.
    const Ref<OnlineMatch> self(this);
    link_->onShot = [self](const MatchLink::Shot& shot) {
        if (OnlineMatch* m = self.get()) {
            m->heard();
            m->shotsHeard_.push_back(shot);
        }
    };
    // Before the first frame the turn is still the scene's own; the break heard early is due.
    link_->opponentAtTable = [self] {
        const OnlineMatch* m = self.get();
        return !m || m->firstFrame_ || !m->myTurn();
    };
    link_->onRest = [self](const MatchLink::Rest& rest) {
        if (OnlineMatch* m = self.get()) {
            m->heard();
            // Only queued, because the shot it belongs to may still be rolling on this table.
            m->restsHeard_.push_back(rest);
        }
    };
    link_->onChat = [self](int phraseId) {
        OnlineMatch* m = self.get();
        if (!m) return;
        // A phrase counts as a sign of life even when there is no panel to show it.
        m->heard();
        if (OnlinePanels* panels = OnlinePanels::instance.get())
            panels->showBubble(kOpponent, phraseId);
    };
    link_->onAim = [self](const MatchLink::Aim& aim) {
        OnlineMatch* m = self.get();
        if (!m) return;
        m->heard();
        CueController* cc = m->cue();
        // An aim that arrives late must not swing the cue during a shot. theirShotRolling_ covers
        // the stretch after the balls stop as well, until the shooter's rest has been taken.
        if (cc && !m->myTurn() && !cc->ballsInMovement && !m->theirShotRolling_)
            cc->turnCueTo({float(aim.aimX), float(aim.aimY), 0});
    };
    listenForResume();
    listenAfterMatch();
    // The handler holds its own share of the link, so the link lives at least as long as messages
    // can be routed to it.
    client.matchmaking().matchMessages = [link = link_](const online::Stanza& s) {
        return link->handle(s);
    };
    // The buffer was filled before the opponent was known to it, so the sender is compared here,
    // without the resource part of the address. Stanzas from anyone else go with the clear below.
    for (const online::Stanza& s : early_)
        if (online::bareJid(s.attr("from")) == link_->peer()) link_->handle(s);
    early_.clear();
}

OnlineMatch* OnlineMatch::current() { return current_.get(); }

void OnlineMatch::Start() {
    GameManager& gm = GameManager::Instance();
    // The match screen's set-up wrote the offline roles; an online match has its own.
    gm.offlineMode = false;
    gm.roomOwner = match_.iBreak;
    // The two devices hold opposite values for the same turn: the breaker's starts at side 1 and
    // the other's at side 2, each meaning the same player.
    gm.offlinePlayerTurn = match_.iBreak ? kMe : kOpponent;
    // Starts the silence count. Without it a match in which nothing has been heard yet would be
    // measured from the clock's epoch.
    heard();
    Log::print("online match: level ", match_.level, " against ", match_.peer, ", ",
               match_.iBreak ? "breaking" : "the opponent breaks");
    showPanels();
    // The computer's best shot would be advice against a person: no hints online.
    if (GameObject* hint = GameObject::Find("HintCorner")) hint->SetActive(false);
}

// Without the panels it returns before the chat picker is wired, so no phrases are sent either.
void OnlineMatch::showPanels() {
    OnlinePanels* panels = OnlinePanels::instance.get();
    if (!panels) return;
    panels->showPlayers({myAccountName(), long(match_.coins)},
                        {accountName(match_.peer), long(match_.opponentCoins)}, match_.stake);
    panels->setTurn(myTurn() ? kMe : kOpponent);
    if (ChatPicker* chat = ChatPicker::instance.get())
        chat->onSend = [self = Ref<OnlineMatch>(this)](int phraseId) {
            if (OnlineMatch* m = self.get()) m->link_->sendChat(phraseId);
        };
}

void OnlineMatch::OnDestroy() {
    leftAfterMatch();
    if (OnlineSession* session = OnlineSession::existing()) {
        // Replaces the handler that shares the link, so messages from here on are buffered for the
        // next match. The onRecorded callback kept in recordedBefore_ is put back with it.
        holdMatchMessages(session->client());
        session->client().matchmaking().onRecorded = recordedBefore_;
    }
    if (CueController* cc = cue()) cc->onStrike = nullptr;
    if (outcome_ == Outcome::playing) Log::line("online: the match was left unfinished");
}

CueController* OnlineMatch::cue() const { return GameManager::Instance().cueController.get(); }

// Read from GameManager each time instead of being copied, so afterHandOver sees the turn as it
// stands after the hand-over.
bool OnlineMatch::myTurn() const { return GameManager::Instance().offlinePlayerTurn == kMe; }

// Shot numbers run on through rematches, so those of earlier matches are taken off: lastShot 23
// with shotsBefore_ 14 gives 9 shots for this match.
long OnlineMatch::shots() const { return link_ ? link_->lastShot() - shotsBefore_ : 0; }

// Decides whether silence may end the match. It is true while a sync is open, when their shot has
// stopped here but no rest is queued, or when it is their turn and nothing is queued or moving.
// While this player aims with no sync open it is false, so thinking time doesn't end the match.
bool OnlineMatch::waitingForOpponent() const {
    if (outcome_ != Outcome::playing) return false;
    if (syncWanted_ || link_->syncAsked()) return true;
    const CueController* cc = cue();
    if (theirShotRolling_) return theirBallsAtRest_ && restsHeard_.empty();
    return !myTurn() && !myShotRolling_ && shotsHeard_.empty() && cc && !cc->ballsInMovement;
}

void OnlineMatch::Update() {
    if (outcome_ != Outcome::playing) return afterMatchStep();
    CueController* cc = cue();
    // Until a cue controller exists the whole frame is skipped and firstFrame_ stays set, so the
    // set-up below waits for it.
    if (!cc) return;
    // The cue controller starts after this behaviour, which must see its roles first.
    if (std::exchange(firstFrame_, false)) {
        cc->onStrike = [self = Ref<OnlineMatch>(this)](const CueController::Strike& s) {
            if (OnlineMatch* m = self.get()) m->sendStrike(s);
        };
        if (!match_.iBreak)
            if (GameControllerScript* screen = GameControllerScript::gameController.get())
                screen->hideBubble();  // "you are breaking" is the other device's to read
    }

    // Worked out again every frame, because mayPlayOn() can change in the middle of a turn.
    cc->isServer = myTurn() && outcome_ == Outcome::playing && mayPlayOn();
    if (!myTurn())
        setActive(cc->targetLine, false);
    else if (!cc->ballsInMovement && !cc->dataSent) {
        const Vec3 aim = cc->aimDirection();
        link_->sendAim(aim.x, aim.y, Time::time());
    }

    // Covers the order in which the balls stop here first and the message comes later; the
    // opposite order is handled in ballsAtRest.
    if (theirShotRolling_ && theirBallsAtRest_) takeRestHeard();
    checkEnd();
    playHeardShot();
    resumeStep();

    // The count runs from the last message, not from the start of the wait, and an aim or a chat
    // phrase resets it too. The steady clock isn't shifted by changes to the system time.
    const double silent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - lastHeard_).count();
    if (waitingForOpponent() && silent > kSilenceSeconds)
        abandon("no word from " + match_.peer + " for " + std::to_string(int(kSilenceSeconds)) +
                " s");
}

// Each field filled in here is read back in playHeardShot, with steps travelling as strength. A
// field added on one side only would make the two tables play different shots.
void OnlineMatch::sendStrike(const CueController::Strike& s) {
    MatchLink::Shot shot;
    shot.aimX = s.direction.x;
    shot.aimY = s.direction.y;
    shot.strength = s.steps;
    shot.cuePower = s.cuePower;
    shot.spin = pointOf(s.spin);
    if (s.cueBallInHand) shot.cueBallInHand = pointOf(*s.cueBallInHand);
    const long seq = link_->sendShot(shot);
    ++shots_[kMe];
    myShotRolling_ = true;
    // Noted at the strike so afterHandOver can work out this shot's pots as a difference: 5 off
    // the table before and 7 after makes 2.
    pottedBefore_ = GlobalGameHandler::ballNumber;
    Log::print("online: shot ", seq, " sent, lives shown ", livesShown());
}

void OnlineMatch::playHeardShot() {
    CueController* cc = cue();
    // A shot that comes while this table still plays out the last one waits its turn: the
    // last hand-over, its life accounting included, comes first.
    if (shotsHeard_.empty() || myTurn() || theirShotRolling_ || cc->ballsInMovement ||
        cc->dataSent || GlobalGameHandler::isShoot)
        return;
    // Copied, because pop_front destroys the element.
    const MatchLink::Shot shot = shotsHeard_.front();
    shotsHeard_.pop_front();
    CueController::Strike s;
    s.direction = {float(shot.aimX), float(shot.aimY), 0};
    s.steps = shot.strength;
    s.cuePower = shot.cuePower;
    s.spin = vecOf(shot.spin);
    if (shot.cueBallInHand) s.cueBallInHand = vecOf(*shot.cueBallInHand);
    // The flags, the shot number and the pot count are set before playStrike, so whatever it sets
    // off already finds the shot marked as the opponent's.
    theirShotRolling_ = true;
    theirBallsAtRest_ = false;
    theirShot_ = shot.seq;
    ++shots_[kOpponent];
    pottedBefore_ = GlobalGameHandler::ballNumber;
    cc->playStrike(s);
    Log::print("online: shot ", shot.seq, " played, lives shown ", livesShown());
}

// For a shot struck here this sends the result. For one heard it marks the table ready and tries
// the queue at once, as the rest may have come first. With neither flag set it does nothing, so
// movement outside a shot sends nothing.
void OnlineMatch::ballsAtRest() {
    if (outcome_ != Outcome::playing) return;
    if (myShotRolling_) {
        sendRest();
    } else if (theirShotRolling_) {
        theirBallsAtRest_ = true;
        takeRestHeard();
    }
}

// The steps are in a fixed order: read the positions, judge, fill in the verdict, send, hand over.
// The message therefore describes the state from which both devices start the same hand-over.
void OnlineMatch::sendRest() {
    CueController* cc = cue();
    GameManager& gm = GameManager::Instance();
    myShotRolling_ = false;
    // Where the balls came to rest, before the verdict puts the cue ball back on its spot:
    // the other device compares its own rest with this, then follows the same verdict.
    MatchLink::Rest rest;
    // Potted balls are listed too, with the flag that reconcilePots needs. An empty slot is left
    // out, and the other device then keeps its own ball as it lies.
    for (std::size_t i = 0; i < gm.balls.size(); ++i)
        if (GameObject* ball = gm.balls[i].get())
            rest.balls.push_back(
                {int(i), pointOf(ball->transform().position()), !inPlay(gm.balls[i])});
    for (std::size_t i = 0; i < gm.balls.size(); ++i)
        if (inPlay(gm.balls[i])) settle(*gm.balls[i].get());
    // Gives the verdict, so it has to run before wasFault and faultMessage are copied into the
    // message.
    cc->checkShot();
    rest.verdict = gm.wasFault ? "fault" : "kept";
    rest.message = gm.faultMessage;
    rest.potted = GlobalGameHandler::isballPocket;
    rest.scratch = GlobalGameHandler::WhiteBallPoted;
    // The pending cost is taken off before sending because takeRest adds its own device's pending
    // cost back, and the hand-over there then starts from a matching count.
    rest.lives = GlobalGameHandler::RemaningLifes - CueController::pendingLifeCost();
    link_->sendRest(rest);
    cc->handOver(true);
    afterHandOver(kMe);
}

// Drops rests until one carries the number of the shot played here, so a stale one can't block the
// queue. With shot 7 played and rests 6, 7 and 9 waiting, 6 is dropped, 7 is taken and 9 stays for
// its own shot.
void OnlineMatch::takeRestHeard() {
    while (!restsHeard_.empty()) {
        const MatchLink::Rest rest = restsHeard_.front();
        restsHeard_.pop_front();
        if (rest.seq == theirShot_) return takeRest(rest);
        Log::print("online: rest for shot ", rest.seq, " while shot ", theirShot_,
                   " was played; dropped");
    }
}

// The difference is measured before anything is moved. Pots are reconciled before the snap, so a
// ball put back also gets its position, and the shared state is overwritten before handOver reads
// it.
void OnlineMatch::takeRest(const MatchLink::Rest& rest) {
    CueController* cc = cue();
    GameManager& gm = GameManager::Instance();
    theirShotRolling_ = theirBallsAtRest_ = false;

    // Only balls in play on both tables are compared, since a ball potted on one of them has no
    // meaningful distance. Numbers beyond this table's rack are skipped.
    double largest = 0;
    for (const MatchLink::Ball& b : rest.balls)
        if (b.number < int(gm.balls.size()) && !b.potted && inPlay(gm.balls[b.number]))
            largest = std::max(largest, double(distance(gm.balls[b.number]->transform().position(),
                                                        vecOf(b.position))));
    largestDifference_ = std::max(largestDifference_, largest);
    Log::print("online: largest difference ", largest);

    reconcilePots(rest);
    snapBalls(rest);
    gm.wasFault = rest.verdict == "fault";
    gm.faultMessage = rest.message;
    if (!knownMessage(rest.message)) {
        Log::print("online: verdict message \"", rest.message, "\" is not one of the rules'");
        gm.faultMessage.clear();
    }
    // From here the shooter's results replace what this table's own replay left behind, so
    // handOver decides from the same inputs on both devices.
    gm.validPot = rest.potted;
    gm.ballsStriked = true;
    gm.ballTouchBeforeStrike.clear();
    GlobalGameHandler::isballPocket = rest.potted;
    GlobalGameHandler::WhiteBallPoted = rest.scratch;
    LockZPosition::isStiger = rest.scratch;
    // The shooter's verdict put the cue ball back on its spot; here it follows.
    if (gm.faultMessage == StaticStrings::invalidStrike ||
        (gm.wasFault && gm.faultMessage == StaticStrings::potedCueBall))
        cc->getNewWhiteBallPosition(gm.faultMessage == StaticStrings::potedCueBall);
    // The counterpart of the subtraction in sendRest: with 5 lives and a pending cost of 1 the
    // shooter sends 4, and a pending cost of 1 here makes it 5 again before the hand-over.
    GlobalGameHandler::RemaningLifes = rest.lives + CueController::pendingLifeCost();
    cc->handOver(true);
    afterHandOver(kOpponent);
}

void OnlineMatch::reconcilePots(const MatchLink::Rest& rest) {
    GameManager& gm = GameManager::Instance();
    CueController* cc = cue();
    for (const MatchLink::Ball& b : rest.balls) {
        if (b.number >= int(gm.balls.size())) continue;
        const Ref<GameObject>& ref = gm.balls[b.number];
        GameObject* ball = ref.get();
        LockZPosition* state = ballState(ref);
        // The comparison is true when both tables agree on the ball, so only balls potted on
        // exactly one of them go on.
        if (!ball || !state || b.potted == !inPlay(ref)) continue;
        if (b.potted) {
            Log::print("online: ball ", b.number, " was potted on the shooter's table only");
            if (Collider* pocket = nearestPocket(ball->transform().position()))
                state->OnTriggerEnter(*pocket);
        } else if (b.number == 0) {
            // ballNumber counts object balls, so it is left alone for the cue ball.
            Log::line("online: the cue ball was potted on this table only; it goes back");
            cc->getNewWhiteBallPosition(true);
        } else {
            Log::print("online: ball ", b.number, " was potted on this table only; it goes back");
            // Calls scheduled by the pot are cancelled first, or they could still act on the ball
            // once it is back in play. The position isn't set here because snapBalls runs next and
            // places it.
            state->CancelInvoke();
            state->poted = false;
            state->ballActive = true;  // its own frame tick undoes the drop
            ball->tag = "Ball";
            ball->transform().setParent(nullptr, true);
            if (auto* mesh = ball->GetComponent<MeshRenderer>()) mesh->setEnabled(true);
            // Keeps the shot's pot count right, as afterHandOver subtracts from this number: 3
            // before the strike, 5 after it here and one put back leaves 4, so one pot is
            // credited. The lower bound stops the count from going negative.
            GlobalGameHandler::ballNumber = std::max(GlobalGameHandler::ballNumber - 1, 0);
        }
    }
}

void OnlineMatch::snapBalls(const MatchLink::Rest& rest) {
    GameManager& gm = GameManager::Instance();
    for (const MatchLink::Ball& b : rest.balls)
        if (b.number < int(gm.balls.size()) && !b.potted)
            if (GameObject* ball = gm.balls[b.number].get()) {
                // The position comes first and the sleep second, because moving the ball wakes it.
                ball->transform().setPosition(vecOf(b.position));
                settle(*ball);
            }
}

// The shooter is passed in because the turn may already have changed by now, and myTurn() would
// then credit the pots to the wrong side.
void OnlineMatch::afterHandOver(int shooterSide) {
    const int potted = GlobalGameHandler::ballNumber - pottedBefore_;
    // A shot without a pot leaves lastPotSide_ as it was, which is what the tie-break in checkEnd
    // relies on.
    if (potted > 0) {
        pots_[shooterSide] += potted;
        lastPotSide_ = shooterSide;
    }
    if (CueController* cc = cue()) cc->isServer = myTurn();
    if (OnlinePanels* panels = OnlinePanels::instance.get())
        panels->setTurn(myTurn() ? kMe : kOpponent);
    Log::print("online: shot ", link_->lastShot(), " done; pots ", pots_[kMe], " to ",
               pots_[kOpponent], ", lives ", GlobalGameHandler::RemaningLifes);
    // Comes last, so the position kept includes the pots and the turn just updated.
    keepConfirmed();
}

void OnlineMatch::checkEnd() {
    CueController* cc = cue();
    const GameManager& gm = GameManager::Instance();
    // theirShotRolling_ stays set until the shooter's rest is taken, so a rack that looks cleared
    // on this table alone can't end the match before the pots are reconciled.
    if (myShotRolling_ || theirShotRolling_ || cc->ballsInMovement || GlobalGameHandler::isShoot)
        return;
    // One ball in the list is the cue ball, so a list of 16 is cleared at 15 potted. The size test
    // is needed because an empty list would pass the second comparison, 0 being at least -1.
    const bool cleared =
        gm.balls.size() > 1 && GlobalGameHandler::ballNumber >= int(gm.balls.size()) - 1;
    const bool livesOut = GlobalGameHandler::RemaningLifes <= 0 || GlobalGameHandler::levelfail;
    if (!cleared && !livesOut) return;
    // More balls potted wins; on a tie the last ball potted, and with none potted at all the
    // side that did not break (the breaker had the open table first).
    int winner = pots_[kMe] > pots_[kOpponent]   ? kMe
                 : pots_[kOpponent] > pots_[kMe] ? kOpponent
                 : lastPotSide_ != 0             ? lastPotSide_
                 : match_.iBreak                 ? kOpponent
                                                 : kMe;
    // The winner screen tells the end; the level's own panels would offer the next level or
    // a restart.
    if (GameControllerScript* screen = GameControllerScript::gameController.get()) {
        screen->hideAllControls();
        // Turn messages, shown or waiting for their turn, have nothing more to say.
        screen->StopAllCoroutines();
        screen->hideBubble();
    }
    finish(winner == kMe ? Outcome::won : Outcome::lost);
}

// Does nothing once an outcome is set, so a match already won or lost can't turn into an
// unfinished one.
void OnlineMatch::abandon(const std::string& why) {
    if (outcome_ != Outcome::playing) return;
    Log::print("online: match left unfinished: ", why);
    finish(Outcome::unfinished);
}

// Logs and forgets the saved match for each outcome, but goes on to the winner screen and the
// referee only for a win or a loss.
void OnlineMatch::finish(Outcome outcome) {
    outcome_ = outcome;
    if (CueController* cc = cue()) cc->isServer = false;
    const char* said = outcome == Outcome::won    ? "won"
                       : outcome == Outcome::lost ? "lost"
                                                  : "unfinished";
    Log::print("online: match ", said, " with pots ", pots_[kMe], " to ", pots_[kOpponent], " in ",
               shots(), " shots; largest difference over the match ", largestDifference_);
    Log::print("online: the table at the end: ", tableText());
    forgetSavedMatch();
    if (outcome == Outcome::unfinished) return;
    showWinner(outcome);
    // The referee hears only about matches it opened, and not about one it ended itself.
    if (match_.refereeMatch.empty() || endedByReferee_) return;
    if (OnlineSession* session = OnlineSession::existing()) {
        // Both devices name the winner, not themselves: the winning side sends its own address and
        // the losing side its opponent's.
        online::OnlineClient& client = session->client();
        client.matchmaking().report(match_.refereeMatch,
                                    outcome == Outcome::won ? client.jid() : match_.peer,
                                    int(shots()));
    }
}

void OnlineMatch::showWinner(Outcome outcome) {
    WinnerScreen* screen = WinnerScreen::instance.get();
    if (!screen) return;
    MatchSummary summary;
    summary.me = {myAccountName(), shots_[kMe], pots_[kMe]};
    summary.opponent = {accountName(match_.peer), shots_[kOpponent], pots_[kOpponent]};
    summary.winner = outcome == Outcome::won ? kMe : kOpponent;
    // The referee's result may already be in by now. Comparing match ids keeps the payout of an
    // earlier match off this screen; a result that comes later is added by showRecorded.
    if (OnlineSession* session = OnlineSession::existing())
        if (const auto& paid = session->client().matchmaking().lastRecorded();
            paid && paid->matchId == match_.refereeMatch) {
            summary.payout = paid->payout;
            summary.coins = paid->coins;
        }
    // Wired before the result is shown, so the rematch and leave choices work from the moment they
    // appear. Answers that came early are shown last, on top of the finished screen.
    wireRematch(*screen);
    screen->showResult(summary);
    showAnswersHeard();
}

// Ignores a result for another match or one that arrives during play; in the latter case
// showWinner picks it up from lastRecorded().
void OnlineMatch::showRecorded(const online::Matchmaking::Recorded& result) {
    const OnlineMatch* match = current();
    if (!match || match->match_.refereeMatch != result.matchId ||
        match->outcome_ == Outcome::playing)
        return;
    if (WinnerScreen* screen = WinnerScreen::instance.get())
        screen->showPaid(result.payout, result.coins);
}
