#pragma once

#include <strophe.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>

#include "online/RefereeProtocol.h"
#include "referee/Matchmaker.h"
#include "referee/RefereeStore.h"
#include "referee/ResultBook.h"

namespace referee {

/// Where the referee connects and what it serves.
struct RefereeSettings {
    std::string host = "127.0.0.1";
    int port = 0;           ///< ejabberd's component (XEP-0114) port
    std::string jid;        ///< the component's domain, "referee.<domain>"
    std::string secret;     ///< the component's shared secret
    std::string domain;     ///< the players' domain: only its accounts are served
    std::string mucDomain;  ///< where match rooms are made, "rooms.<domain>"
    std::chrono::milliseconds resultWait{online::referee_protocol::kResultWaitSeconds * 1000};
};

/// The referee: an XMPP component that pairs players who ask to "play someone", opens a
/// members-only room for each pair under a name nobody can guess, and records results by the
/// rule of RefereeProtocol.h in its store. Everything runs on the thread that calls connect()
/// and poll(); the store is used from there only.
class Referee {
public:
    Referee(RefereeSettings settings, RefereeStore& store);
    ~Referee();
    Referee(const Referee&) = delete;
    Referee& operator=(const Referee&) = delete;

    /// Connects and waits (bounded) for the server to take the component; false with the
    /// reason in `error` when it will not.
    bool connect(std::string& error);
    /// Handles what arrived, waiting at most `timeoutMs` for it; false once the link is gone.
    bool poll(unsigned long timeoutMs);
    /// poll() until `stop` is set or the link drops, then disconnect.
    void run(const std::atomic<bool>& stop);
    void disconnect();
    /// How many players wait for an opponent; safe to read from any thread.
    std::size_t waitingCount() const { return waitingCount_; }

private:
    struct RoomSetup {
        Pairing pairing;
        int answers = 0;
        bool failed = false;
    };

    static void onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int error,
                             xmpp_stream_error_t* streamError, void* self);
    static int onMessage(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self);
    static int onPresence(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self);
    static int onIq(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self);
    static int onRoomAnswer(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self);
    static int onTick(xmpp_conn_t* conn, void* self);

    void handlePayload(const std::string& from, xmpp_stanza_t* payload);
    void handleSeek(const std::string& from, xmpp_stanza_t* payload);
    void handleResult(const std::string& from, xmpp_stanza_t* payload);
    void openRoom(const Pairing& pairing);
    void roomAnswered(const std::string& matchId, bool ok, const std::string& why);
    void record(const Decision& decision);
    void sendPayload(const std::string& to, xmpp_stanza_t* payload);
    xmpp_stanza_t* newPayload(const char* name);
    bool isPlayer(const std::string& jid) const;

    RefereeSettings settings_;
    RefereeStore& store_;
    xmpp_ctx_t* ctx_;
    xmpp_conn_t* conn_;
    enum class State { Idle, Connecting, Connected, Closing, Closed } state_ = State::Idle;
    Matchmaker matchmaker_;
    ResultBook book_;
    std::map<std::string, RoomSetup> rooms_;
    std::atomic<std::size_t> waitingCount_{0};
};

}  // namespace referee
