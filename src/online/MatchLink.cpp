#include "online/MatchLink.h"

#include <algorithm>
#include <cctype>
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

bool plausibleVerdict(const std::string& v) {
    return !v.empty() && v.size() <= match::kMaxVerdict &&
           std::all_of(v.begin(), v.end(),
                       [](char c) { return std::isalnum((unsigned char)c) || c == '_'; });
}

void ignored(const char* what, const std::string& why) {
    engine::Log::print("online: match ", what, " ignored: ", why);
}

}  // namespace

MatchLink::MatchLink(Send send, const std::string& peer)
    : send_(std::move(send)), peer_(bareJid(peer)) {}

long MatchLink::sendShot(Shot shot) {
    shot.seq = ++lastShot_;
    Stanza payload(match::kShot, match::kNamespace);
    payload.set("seq", std::to_string(shot.seq))
        .set("dx", number(shot.aimX))
        .set("dy", number(shot.aimY))
        .set("power", std::to_string(shot.strength))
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
    payload.set("seq", std::to_string(lastShot_)).set("verdict", rest.verdict);
    for (const Ball& b : rest.balls)
        payload.add(Stanza("ball"))
            .set("n", std::to_string(b.number))
            .set("x", number(b.position.x))
            .set("y", number(b.position.y))
            .set("z", number(b.position.z));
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
    const auto spin = point(p, "sx", "sy", "sz", match::kMaxSpin);
    if (!dx || !dy || !power || !spin) return ignored("shot", "a field missing or out of range");
    const double length = std::hypot(*dx, *dy);
    if (length < 1e-6) return ignored("shot", "no aim");
    shot.aimX = *dx / length;
    shot.aimY = *dy / length;
    shot.strength = static_cast<int>(*power);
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
    if (!plausibleVerdict(rest.verdict)) return ignored("rest", "no good verdict");
    if (p.children.size() > static_cast<std::size_t>(match::kMaxBalls))
        return ignored("rest", "too many balls");
    std::vector<bool> seen(match::kMaxBalls, false);
    for (const Stanza& b : p.children) {
        const auto n = whole(b, "n", 0, match::kMaxBalls - 1);
        const auto at = point(b, "x", "y", "z");
        if (b.name != "ball" || !n || !at || seen[*n])
            return ignored("rest", "a ball missing a field, out of range or twice");
        seen[*n] = true;
        rest.balls.push_back({static_cast<int>(*n), *at});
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

}  // namespace online
