#include "online/Matchmaking.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "online/RefereeProtocol.h"

namespace online {

namespace protocol = referee_protocol;

namespace {

bool hexId(const std::string& id) {
    return id.size() == protocol::kMatchIdLength && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool jidField(const std::string& jid) {
    return !jid.empty() && jid.size() <= protocol::kMaxJidLength &&
           jid.find('@') != std::string::npos && jid.find('/') == std::string::npos;
}

}  // namespace

Matchmaking::Matchmaking(Send send) : send_(std::move(send)) {}

void Matchmaking::seek(int level) {
    Stanza seek(protocol::kSeek, protocol::kNamespace);
    seek.set(protocol::kLevel, std::to_string(std::clamp(level, 1, protocol::kMaxLevel)));
    sendPayload(seek);
    state_ = State::asking;
}

void Matchmaking::cancel() {
    if (state_ == State::idle) return;
    sendPayload(Stanza(protocol::kCancel, protocol::kNamespace));
    state_ = State::idle;
}

bool Matchmaking::handle(const Stanza& stanza) {
    if (stanza.name != "message") return false;
    if (matchMessages && matchMessages(stanza)) return true;
    const Stanza* payload = nullptr;
    for (const Stanza& c : stanza.children)
        if (c.attr("xmlns") == protocol::kNamespace) payload = &c;
    if (!payload) return false;
    if (referee_.empty() || bareJid(stanza.attr("from")) != referee_) {
        engine::Log::print("online: referee message from ", stanza.attr("from"), " ignored");
        return true;
    }
    if (payload->name == protocol::kQueued) {
        if (state_ == State::asking) state_ = State::waiting;
    } else if (payload->name == protocol::kCancelled) {
        state_ = State::idle;
    } else if (payload->name == protocol::kMatch) {
        Match m{payload->attr(protocol::kId), payload->attr(protocol::kRoom),
                payload->attr(protocol::kOpponent), payload->attr(protocol::kBreaker), 0};
        const std::string& level = payload->attr(protocol::kLevel);
        const auto [end, failure] =
            std::from_chars(level.data(), level.data() + level.size(), m.level);
        if (!hexId(m.id) || !jidField(m.room) || !jidField(m.opponent) || !jidField(m.breaker) ||
            failure != std::errc() || end != level.data() + level.size() || m.level < 1 ||
            m.level > protocol::kMaxLevel) {
            engine::Log::print("online: match offer with a bad field ignored");
            return true;
        }
        state_ = State::idle;
        if (onMatch) onMatch(m);
    } else if (payload->name != protocol::kRecorded) {
        engine::Log::print("online: referee payload ", payload->name, " not known; ignored");
    }
    return true;
}

void Matchmaking::sendPayload(Stanza payload) {
    Stanza message("message");
    message.set("to", referee_);
    message.add(std::move(payload));
    send_(message);
}

}  // namespace online
