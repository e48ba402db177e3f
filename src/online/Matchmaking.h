#pragma once

#include <functional>
#include <string>

#include "online/Stanza.h"

namespace online {

/// "Play someone": asks the referee for an opponent and hears back the match it opened.
/// Only the referee's own address is listened to, and a match offer with a field missing,
/// too long or out of range is ignored with a log line (see RefereeProtocol.h).
class Matchmaking {
public:
    /// A match the referee opened for this player.
    struct Match {
        std::string id, room, opponent, breaker;
        int level = 0;
    };
    enum class State { idle, asking, waiting };
    using Send = std::function<void(Stanza)>;

    explicit Matchmaking(Send send);

    /// The referee is "referee.<domain>"; set once signed in.
    void setReferee(const std::string& refereeJid) { referee_ = refereeJid; }
    void seek(int level);
    void cancel();
    /// Takes the stanza if it is the referee's; false if not.
    bool handle(const Stanza& stanza);

    State state() const { return state_; }
    /// Called once for each match opened; the match itself starts from here.
    std::function<void(const Match&)> onMatch;
    /// The match under way, if any, which takes its own messages (MatchLink::handle): the
    /// client hands every message to matchmaking, which offers it here first.
    std::function<bool(const Stanza&)> matchMessages;

private:
    Send send_;
    std::string referee_;
    State state_ = State::idle;

    void sendPayload(Stanza payload);
};

}  // namespace online
