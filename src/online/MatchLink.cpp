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
    if (!(in >> value) || !(in >> std::ws).eof() || !std::isfinite(value) || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

std::optional<long> whole(const Stanza& s, const char* key, long low, long high) {
    const auto value = field(s, key, double(low), double(high));
    if (!value || *value != std::floor(*value)) return std::nullopt;
    return static_cast<long>(*value);
}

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
    return m.size() <= match::kMaxMessage &&
           std::all_of(m.begin(), m.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

/// An optional on/off attribute: absent or "0" is off, "1" on; nothing for anything else.
std::optional<bool> flag(const Stanza& s, const char* key) {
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

void ignored(const char* what, const std::string& why) {
    engine::Log::print("online: match ", what, " ignored: ", why);
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

MatchLink::MatchLink(Send send, const std::string& peer, Clock clock)
    : send_(std::move(send)),
      peer_(bareJid(peer)),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)) {}

long MatchLink::sendShot(Shot shot) {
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
    if (shot.cueBallInHand)
        payload.set("cx", number(shot.cueBallInHand->x))
            .set("cy", number(shot.cueBallInHand->y))
            .set("cz", number(shot.cueBallInHand->z));
    sendPayload(std::move(payload));
    return shot.seq;
}

void MatchLink::sendRest(Rest rest) {
    Stanza payload(match::kRest, match::kNamespace);
    payload.set("seq", std::to_string(lastShot_))
        .set("verdict", rest.verdict)
        .set("lives", std::to_string(rest.lives));
    if (!rest.message.empty()) payload.set("message", rest.message);
    if (rest.potted) payload.set("potted", "1");
    if (rest.scratch) payload.set("scratch", "1");
    for (const Ball& b : rest.balls) {
        Stanza& ball = payload.add(Stanza("ball"))
                           .set("n", std::to_string(b.number))
                           .set("x", number(b.position.x))
                           .set("y", number(b.position.y))
                           .set("z", number(b.position.z));
        if (b.potted) ball.set("potted", "1");
    }
    sendPayload(std::move(payload));
}

void MatchLink::sendAim(double aimX, double aimY, double now) {
    if (now - lastAimSent_ < 1 / match::kAimPerSecond) return;
    lastAimSent_ = now;
    Stanza payload(match::kAim, match::kNamespace);
    payload.set("seq", std::to_string(lastShot_ + 1))
        .set("dx", number(aimX))
        .set("dy", number(aimY));
    sendPayload(std::move(payload));
}

void MatchLink::sendChat(int phraseId) {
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
    message.set("to", peer_).set("type", "chat");
    message.add(std::move(payload));
    send_(std::move(message));
}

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
    else
        ignored(payload->name.c_str(), "not a match message");
    return true;
}

void MatchLink::takeShot(const Stanza& p) {
    const auto seq = sequence(p);
    if (!seq) return ignored("shot", "no good sequence number");
    if (*seq <= lastShotTaken_) return;  // a copy of one already played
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
    if (length < 1e-6) return ignored("shot", "no aim");
    shot.aimX = *dx / length;
    shot.aimY = *dy / length;
    shot.strength = static_cast<int>(*power);
    shot.cuePower = static_cast<int>(*cuePower);
    shot.spin = *spin;
    if (p.hasAttr("cx") || p.hasAttr("cy") || p.hasAttr("cz")) {
        shot.cueBallInHand = point(p, "cx", "cy", "cz");
        if (!shot.cueBallInHand) return ignored("shot", "cue ball off the table");
    }
    lastShot_ = lastShotTaken_ = *seq;
    if (onShot) onShot(shot);
}

void MatchLink::takeRest(const Stanza& p) {
    const auto seq = sequence(p);
    if (!seq) return ignored("rest", "no good sequence number");
    if (*seq <= lastRestTaken_) return;
    if (*seq != lastShotTaken_ || *seq != lastShot_)
        return ignored("rest", "for shot " + std::to_string(*seq) + ", not the opponent's last");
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
    if (p.children.size() > static_cast<std::size_t>(match::kMaxBalls))
        return ignored("rest", "too many balls");
    std::vector<bool> seen(match::kMaxBalls, false);
    for (const Stanza& b : p.children) {
        const auto n = whole(b, "n", 0, match::kMaxBalls - 1);
        const auto at = point(b, "x", "y", "z");
        const auto off = flag(b, "potted");
        if (b.name != "ball" || !n || !at || !off || seen[*n])
            return ignored("rest", "a ball missing a field, out of range or twice");
        seen[*n] = true;
        rest.balls.push_back({static_cast<int>(*n), *at, *off});
    }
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
    if (length < 1e-6) return;
    if (onAim) onAim({*seq, *dx / length, *dy / length});
}

void MatchLink::takeChat(const Stanza& p) {
    const auto id = whole(p, "id", 0, match::kMaxPhrase - 1);
    if (!id) return ignored("chat", "a phrase id missing or out of range");
    // A resent copy comes as fast as a flood does: both are dropped.
    const double now = clock_();
    if (now - lastChatTaken_ < match::kChatSeconds)
        return ignored(
            "chat", "less than " + std::to_string(int(match::kChatSeconds)) + " s after the last");
    lastChatTaken_ = now;
    engine::Log::print("online: chat ", *id, " from ", peer_);
    if (onChat) onChat(static_cast<int>(*id));
}

}  // namespace online
