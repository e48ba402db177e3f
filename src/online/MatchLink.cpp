/*
 * Carries a match between two devices as chat messages: the send methods build a payload that
 * sendPayload wraps, and handle checks sender, type and size before a take method reads the fields
 * and calls the matching callback. Both players' shots share one number series. lastShot_ is the
 * newest shot from either side, while lastShotTaken_ and lastRestTaken_ mark what has been
 * accepted from the opponent, so repeats and messages out of order are refused. To bring two
 * devices back in step, sendSync asks where the match stands, takePosition or takeOver receives
 * the answer, and rewind sets the counters.
 */
#include "online/MatchLink.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

#include "engine/core/Log.h"
#include "online/MatchProtocol.h"

namespace online {

namespace {

/// Numbers go as text in the classic locale both ways, whatever language either device
/// runs in, with the digits that read back to the same double.
std::string number(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(std::numeric_limits<double>::max_digits10) << value;
    return out.str();
}

/// The attribute as a number within [low, high]; nothing when absent, not a number or out of
/// range.
std::optional<double> field(const Stanza& s, const char* key, double low, double high) {
    if (!s.hasAttr(key)) return std::nullopt;
    std::istringstream in(s.attr(key));
    in.imbue(std::locale::classic());
    double value = 0;
    // Only white space may follow the number: "2.5 " is read, "2.5x" is not. The isfinite test is
    // needed because a NaN compares false with both bounds and would pass the range check.
    if (!(in >> value) || !(in >> std::ws).eof() || !std::isfinite(value) || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

std::optional<long> whole(const Stanza& s, const char* key, long low, long high) {
    const auto value = field(s, key, double(low), double(high));
    // The value decides, not its spelling: "3.0" counts as 3, and "3.5" is refused.
    if (!value || *value != std::floor(*value)) return std::nullopt;
    return static_cast<long>(*value);
}

// Shot numbers start at 1; sync and position also allow 0, for a match with no shot yet.
std::optional<long> sequence(const Stanza& s) { return whole(s, "seq", 1, match::kMaxSequence); }

std::optional<MatchLink::Point> point(const Stanza& s, const char* x, const char* y, const char* z,
                                      double bound = match::kMaxCoordinate) {
    const auto px = field(s, x, -bound, bound);
    const auto py = field(s, y, -bound, bound);
    const auto pz = field(s, z, -bound, bound);
    if (!px || !py || !pz) return std::nullopt;
    return MatchLink::Point{*px, *py, *pz};
}

bool plausibleMessage(const std::string& m) {
    // Printable ASCII only. Bytes from 0x80 up fail one of the two comparisons whether char is
    // signed or not.
    return m.size() <= match::kMaxMessage &&
           std::all_of(m.begin(), m.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

/// An optional on/off attribute: absent or "0" is off, "1" on; nothing for anything else.
std::optional<bool> flag(const Stanza& s, const char* key) {
    // This is a present value that says off, not an empty optional; callers take an empty one as a
    // malformed message.
    if (!s.hasAttr(key)) return false;
    const std::string& v = s.attr(key);
    if (v == "0" || v == "1") return v == "1";
    return std::nullopt;
}

bool plausibleVerdict(const std::string& v) {
    return !v.empty() && v.size() <= match::kMaxVerdict &&
           std::all_of(v.begin(), v.end(),
                       [](char c) { return std::isalnum((unsigned char)c) || c == '_'; });
}

void addBalls(Stanza& payload, const std::vector<MatchLink::Ball>& balls) {
    for (const MatchLink::Ball& b : balls) {
        Stanza& ball = payload.add(Stanza("ball"))
                           .set("n", std::to_string(b.number))
                           .set("x", number(b.position.x))
                           .set("y", number(b.position.y))
                           .set("z", number(b.position.z));
        // Written only when set, as flag reads a missing attribute as off.
        if (b.potted) ball.set("potted", "1");
    }
}

/// The payload's <ball/> children; nothing when there are too many, or one lacks a field, is
/// out of range or comes twice.
std::optional<std::vector<MatchLink::Ball>> readBalls(const Stanza& p) {
    if (p.children.size() > static_cast<std::size_t>(match::kMaxBalls)) return std::nullopt;
    std::vector<MatchLink::Ball> balls;
    std::vector<bool> seen(match::kMaxBalls, false);
    for (const Stanza& b : p.children) {
        const auto n = whole(b, "n", 0, match::kMaxBalls - 1);
        const auto at = point(b, "x", "y", "z");
        const auto off = flag(b, "potted");
        // The order of the tests matters: n is known to be present and below kMaxBalls before it
        // indexes seen, which catches a ball number that comes twice.
        if (b.name != "ball" || !n || !at || !off || seen[*n]) return std::nullopt;
        seen[*n] = true;
        balls.push_back({static_cast<int>(*n), *at, *off});
    }
    return balls;
}

/// "me" or "you"; nothing for anything else.
std::optional<bool> mine(const Stanza& s, const char* key) {
    const std::string& v = s.attr(key);
    // The words are not swapped for the receiver: myTurn is true in what onPosition gets exactly
    // when it was true in the Position given to sendPosition.
    if (v == "me" || v == "you") return v == "me";
    return std::nullopt;
}

void ignored(const char* what, const std::string& why) {
    engine::Log::print("online: match ", what, " ignored: ", why);
}

double steadySeconds() {
    // A steady clock does not jump when the device's time of day is changed, so the gap between
    // chats stays right.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The peer is kept as a bare address because handle compares it with the bare sender. An empty
// clock falls back to the steady one.
MatchLink::MatchLink(Send send, const std::string& peer, Clock clock)
    : send_(std::move(send)),
      peer_(bareJid(peer)),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)) {}

long MatchLink::sendShot(Shot shot) {
    // Overwrites the number the caller put in the shot. After the opponent's shot 4 has been
    // taken, this side's next goes out as 5.
    shot.seq = ++lastShot_;
    Stanza payload(match::kShot, match::kNamespace);
    payload.set("seq", std::to_string(shot.seq))
        .set("dx", number(shot.aimX))
        .set("dy", number(shot.aimY))
        .set("power", std::to_string(shot.strength))
        .set("cue", std::to_string(shot.cuePower))
        .set("sx", number(shot.spin.x))
        .set("sy", number(shot.spin.y))
        .set("sz", number(shot.spin.z));
    // Leaving all three out tells the other side that the cue ball was not in hand.
    if (shot.cueBallInHand)
        payload.set("cx", number(shot.cueBallInHand->x))
            .set("cy", number(shot.cueBallInHand->y))
            .set("cz", number(shot.cueBallInHand->z));
    sendPayload(std::move(payload));
    return shot.seq;
}

void MatchLink::sendRest(Rest rest) {
    Stanza payload(match::kRest, match::kNamespace);
    // The number comes from lastShot_, not from rest.seq, so the rest has to be sent before
    // another shot is sent or taken.
    payload.set("seq", std::to_string(lastShot_))
        .set("verdict", rest.verdict)
        .set("lives", std::to_string(rest.lives));
    if (!rest.message.empty()) payload.set("message", rest.message);
    if (rest.potted) payload.set("potted", "1");
    if (rest.scratch) payload.set("scratch", "1");
    addBalls(payload, rest.balls);
    sendPayload(std::move(payload));
}

void MatchLink::sendAim(double aimX, double aimY, double now) {
    // An aim that comes too soon is dropped, not queued; a rate of 10 per second would mean a gap
    // of at least 0.1 s.
    if (now - lastAimSent_ < 1 / match::kAimPerSecond) return;
    lastAimSent_ = now;
    Stanza payload(match::kAim, match::kNamespace);
    // An aim belongs to the shot about to be struck, hence one past the last; takeAim drops it
    // once that shot has been played.
    payload.set("seq", std::to_string(lastShot_ + 1))
        .set("dx", number(aimX))
        .set("dy", number(aimY));
    sendPayload(std::move(payload));
}

void MatchLink::sendChat(int phraseId) {
    // The receiver refuses the same range, so a bad id is stopped here, where the log can show it.
    if (phraseId < 0 || phraseId >= match::kMaxPhrase) {
        engine::Log::print("online: no chat phrase ", phraseId, "; nothing sent");
        return;
    }
    Stanza payload(match::kChat, match::kNamespace);
    payload.set("id", std::to_string(phraseId));
    sendPayload(std::move(payload));
}

void MatchLink::sendPayload(Stanza payload) {
    Stanza message("message");
    // The type has to be "chat", since handle on the other device ignores any other.
    message.set("to", peer_).set("type", "chat");
    message.add(std::move(payload));
    send_(std::move(message));
}

// Returns false only for stanzas that carry no match payload. A refused match message still
// returns true, as it is of no use to other handlers.
bool MatchLink::handle(const Stanza& stanza) {
    if (stanza.name != "message") return false;
    const Stanza* payload = nullptr;
    for (const Stanza& c : stanza.children)
        if (c.attr("xmlns") == match::kNamespace) payload = &c;
    if (!payload) return false;
    if (bareJid(stanza.attr("from")) != peer_) {
        ignored(payload->name.c_str(), "from " + stanza.attr("from") + ", not the opponent");
        return true;
    }
    // The other device sends chat messages only: an error is the server handing back one of
    // this device's own, and a headline or a normal message no device of the game sends.
    if (const std::string type = stanza.hasAttr("type") ? stanza.attr("type") : "normal";
        type != "chat") {
        ignored(payload->name.c_str(), "in a message of type " + type);
        return true;
    }
    // Measures the payload written out again as XML, before any of its fields are read.
    if (payload->toXml().size() > match::kMaxPayloadBytes) {
        ignored(payload->name.c_str(), "too long");
        return true;
    }
    if (payload->name == match::kShot)
        takeShot(*payload);
    else if (payload->name == match::kRest)
        takeRest(*payload);
    else if (payload->name == match::kAim)
        takeAim(*payload);
    else if (payload->name == match::kChat)
        takeChat(*payload);
    else if (payload->name == match::kRematch)
        takeAfterMatch(*payload, rematchTaken_, onRematch);
    else if (payload->name == match::kLeave)
        takeAfterMatch(*payload, leaveTaken_, onLeave);
    else if (payload->name == match::kSync)
        takeSync(*payload);
    else if (payload->name == match::kPosition)
        takePosition(*payload);
    else if (payload->name == match::kOver)
        takeOver();
    else
        ignored(payload->name.c_str(), "not a match message");
    return true;
}

// Each check comes before the counters change, so a refused shot leaves its number free for a good
// one.
void MatchLink::takeShot(const Stanza& p) {
    const auto seq = sequence(p);
    if (!seq) return ignored("shot", "no good sequence number");
    if (*seq <= lastShotTaken_)
        return ignored("shot", "shot " + std::to_string(*seq) + " taken already");
    // With lastShot_ at 4 only 5 is due. A 6 means one was missed, and a 5 that arrives after this
    // side has sent its own 5 is refused because 6 is due by then.
    if (*seq != lastShot_ + 1)
        return ignored("shot", "number " + std::to_string(*seq) + " where " +
                                   std::to_string(lastShot_ + 1) + " was due");
    Shot shot;
    shot.seq = *seq;
    const auto dx = field(p, "dx", -1e6, 1e6), dy = field(p, "dy", -1e6, 1e6);
    const auto power = whole(p, "power", 1, match::kMaxStrength);
    const auto cuePower = whole(p, "cue", 0, match::kMaxCuePower);
    const auto spin = point(p, "sx", "sy", "sz", match::kMaxSpin);
    if (!dx || !dy || !power || !cuePower || !spin)
        return ignored("shot", "a field missing or out of range");
    const double length = std::hypot(*dx, *dy);
    // Stops a division by nearly zero below, where the aim is scaled to length 1: (3, 4) becomes
    // (0.6, 0.8).
    if (length < 1e-6) return ignored("shot", "no aim");
    shot.aimX = *dx / length;
    shot.aimY = *dy / length;
    shot.strength = static_cast<int>(*power);
    shot.cuePower = static_cast<int>(*cuePower);
    shot.spin = *spin;
    // One of the three is enough to say the ball was in hand, and then all three must be good.
    if (p.hasAttr("cx") || p.hasAttr("cy") || p.hasAttr("cz")) {
        shot.cueBallInHand = point(p, "cx", "cy", "cz");
        if (!shot.cueBallInHand) return ignored("shot", "cue ball off the table");
    }
    // Without this callback set, turns are not checked beyond the numbering.
    if (opponentAtTable && !opponentAtTable()) return ignored("shot", "out of turn");
    // Set before the callback, so whatever it sends already carries the new number.
    lastShot_ = lastShotTaken_ = *seq;
    if (onShot) onShot(shot);
}

void MatchLink::takeRest(const Stanza& p) {
    // A rest is read whole before its number is weighed, so one out of shape is named for
    // what is wrong with it whatever shot it names.
    const auto seq = sequence(p);
    if (!seq) return ignored("rest", "no good sequence number");
    Rest rest;
    rest.seq = *seq;
    rest.verdict = p.attr("verdict");
    rest.message = p.attr("message");
    const auto lives = whole(p, "lives", -match::kMaxLives, match::kMaxLives);
    const auto potted = flag(p, "potted"), scratch = flag(p, "scratch");
    if (!plausibleVerdict(rest.verdict) || !plausibleMessage(rest.message) || !lives || !potted ||
        !scratch)
        return ignored("rest", "no good verdict");
    rest.lives = static_cast<int>(*lives);
    rest.potted = *potted;
    rest.scratch = *scratch;
    auto balls = readBalls(p);
    if (!balls)
        return ignored("rest", "too many balls, or one missing a field, out of range or twice");
    rest.balls = std::move(*balls);
    if (*seq <= lastRestTaken_)
        return ignored("rest", "the rest of shot " + std::to_string(*seq) + " taken already");
    // The shot must be the opponent's and the newest of all: once this side has played 6, a rest
    // for 5 comes too late.
    if (*seq != lastShotTaken_ || *seq != lastShot_)
        return ignored("rest", "for shot " + std::to_string(*seq) + ", not the opponent's last");
    // Marked before the callback, so a resent copy is refused as already taken.
    lastRestTaken_ = *seq;
    if (onRest) onRest(rest);
}

void MatchLink::takeAim(const Stanza& p) {
    const auto seq = sequence(p);
    const auto dx = field(p, "dx", -1e6, 1e6), dy = field(p, "dy", -1e6, 1e6);
    if (!seq || !dx || !dy) return ignored("aim", "a field missing or out of range");
    // An aim for a shot already struck (a resent copy that came late) is stale.
    if (*seq != lastShot_ + 1) return;
    const double length = std::hypot(*dx, *dy);
    // A direction too short to scale is dropped without a log line; the next aim replaces it
    // anyway.
    if (length < 1e-6) return;
    if (onAim) onAim({*seq, *dx / length, *dy / length});
}

void MatchLink::takeChat(const Stanza& p) {
    const auto id = whole(p, "id", 0, match::kMaxPhrase - 1);
    if (!id) return ignored("chat", "a phrase id missing or out of range");
    // A resent copy comes as fast as a flood does: both are dropped.
    const double now = clock_();
    // The gap is measured from the last phrase accepted, so refused ones do not lengthen the wait:
    // with a gap of 3 s, phrases at 0, 2 and 4 s give the first and the third.
    if (now - lastChatTaken_ < match::kChatSeconds)
        return ignored(
            "chat", "less than " + std::to_string(int(match::kChatSeconds)) + " s after the last");
    lastChatTaken_ = now;
    engine::Log::print("online: chat ", *id, " from ", peer_);
    if (onChat) onChat(static_cast<int>(*id));
}

void MatchLink::sendRematch() { sendAfterMatch(match::kRematch); }

void MatchLink::sendLeave() { sendAfterMatch(match::kLeave); }

void MatchLink::sendAfterMatch(const char* name) {
    Stanza payload(name, match::kNamespace);
    // Names the match by its last shot, which the receiver compares with its own count.
    payload.set("seq", std::to_string(lastShot_));
    sendPayload(std::move(payload));
}

void MatchLink::takeAfterMatch(const Stanza& p, long& takenAfter,
                               const std::function<void(long)>& deliver) {
    const auto seq = sequence(p);
    if (!seq) return ignored(p.name.c_str(), "no good sequence number");
    // Messages come in order: the match's last shot is here before what follows it.
    if (*seq != lastShot_)
        return ignored(p.name.c_str(), "after shot " + std::to_string(*seq) + ", not shot " +
                                           std::to_string(lastShot_) + ", the last");
    // The caller passes a separate marker for rematch and for leave, so one of each is accepted
    // after the same last shot.
    if (takenAfter == *seq) return ignored(p.name.c_str(), "a second one for this match");
    takenAfter = *seq;
    engine::Log::print("online: ", p.name, " from ", peer_, " after shot ", *seq);
    if (deliver) deliver(*seq);
}

void MatchLink::sendSync(long last) {
    // Lets in one answer, a position or an over; without it both are ignored. The shot number kept
    // beside it is the oldest position this side will accept.
    syncAsked_ = true;
    syncedFrom_ = last;
    Stanza payload(match::kSync, match::kNamespace);
    payload.set("last", std::to_string(last));
    sendPayload(std::move(payload));
}

void MatchLink::sendPosition(const Position& at) {
    const auto side = [](bool me) { return me ? "me" : "you"; };
    Stanza payload(match::kPosition, match::kNamespace);
    payload.set("last", std::to_string(at.last))
        .set("lives", std::to_string(at.lives))
        .set("turn", side(at.myTurn))
        .set("myshots", std::to_string(at.myShots))
        .set("yourshots", std::to_string(at.yourShots))
        .set("mypots", std::to_string(at.myPots))
        .set("yourpots", std::to_string(at.yourPots))
        .set("lastpot", at.lastPot == Position::LastPot::none
                            ? "none"
                            : side(at.lastPot == Position::LastPot::me));
    if (at.cueBallInHand) payload.set("hand", "1");
    addBalls(payload, at.balls);
    sendPayload(std::move(payload));
}

void MatchLink::sendOver() { sendPayload(Stanza(match::kOver, match::kNamespace)); }

// After rewind(7) the next shot from either side is 8, and a rest for 7 counts as taken.
// takePosition leaves these counters alone, so whoever adopts a position has to call this.
void MatchLink::rewind(long last) { lastShot_ = lastShotTaken_ = lastRestTaken_ = last; }

void MatchLink::takeSync(const Stanza& p) {
    const auto last = whole(p, "last", 0, match::kMaxSequence);
    if (!last) return ignored("sync", "no good shot number");
    engine::Log::print("online: ", peer_, " asks where the match stands after shot ", *last);
    if (onSync) onSync(*last);
}

void MatchLink::takePosition(const Stanza& p) {
    // A position nobody asked for must not replace the state of a running match.
    if (!syncAsked_) return ignored("position", "not asked for");
    const auto last = whole(p, "last", 0, match::kMaxSequence);
    const auto lives = whole(p, "lives", -match::kMaxLives, match::kMaxLives);
    const auto turn = mine(p, "turn");
    const auto hand = flag(p, "hand");
    std::optional<long> counts[4];
    const char* keys[4] = {"myshots", "yourshots", "mypots", "yourpots"};
    for (int i = 0; i < 4; ++i) counts[i] = whole(p, keys[i], 0, match::kMaxSequence);
    const std::string& lastPot = p.attr("lastpot");
    // Both "none" and an unknown word leave this empty, so the test below looks at the text again
    // to tell them apart.
    const auto potter = lastPot == "none" ? std::optional<bool>() : mine(p, "lastpot");
    if (!last || !lives || !turn || !hand || !counts[0] || !counts[1] || !counts[2] || !counts[3] ||
        (lastPot != "none" && !potter))
        return ignored("position", "a field missing or out of range");
    // The question counts as answered from here on, even if the position proves to be behind or
    // its balls are bad; a field refused above leaves it open.
    syncAsked_ = false;
    // An answer from a device behind this one; it asks back for this one's position.
    if (*last < syncedFrom_)
        return ignored("position", "after shot " + std::to_string(*last) + ", behind shot " +
                                       std::to_string(syncedFrom_) + " here");
    auto balls = readBalls(p);
    if (!balls)
        return ignored("position", "too many balls, or one missing a field, out of range or twice");
    Position at;
    at.last = *last;
    at.balls = std::move(*balls);
    at.lives = static_cast<int>(*lives);
    at.myTurn = *turn;
    at.cueBallInHand = *hand;
    at.myShots = static_cast<int>(*counts[0]);
    at.yourShots = static_cast<int>(*counts[1]);
    at.myPots = static_cast<int>(*counts[2]);
    at.yourPots = static_cast<int>(*counts[3]);
    at.lastPot = !potter   ? Position::LastPot::none
                 : *potter ? Position::LastPot::me
                           : Position::LastPot::you;
    if (onPosition) onPosition(at);
}

void MatchLink::takeOver() {
    if (!syncAsked_) return ignored("over", "not asked for");
    // Shares its flag with takePosition, so after an over a late position is ignored as not asked
    // for.
    syncAsked_ = false;
    engine::Log::print("online: ", peer_, " says the match is over");
    if (onOver) onOver();
}

}  // namespace online
