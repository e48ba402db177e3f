#pragma once

#include <strophe.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "online/RefereeProtocol.h"
#include "referee/FriendOpenings.h"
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
    /// How long a side of an open match may be away before it forfeits.
    std::chrono::milliseconds forfeitAfter{online::referee_protocol::kForfeitSeconds * 1000};
    /// How long a friend's open waits for the other side's.
    std::chrono::milliseconds openWait{online::referee_protocol::kOpenWaitSeconds * 1000};
};

/// The referee: an XMPP component that pairs players who ask to "play someone" or open a
/// match with a friend, opens a members-only room for each pair under a name nobody can guess,
/// holds both stakes, watches the players' presence and records results, paying the winner,
/// by the rule of RefereeProtocol.h in its store. The matches the store holds open are picked
/// up again on connect. Everything runs on the thread that calls connect() and poll(); the
/// store is used from there only.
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
    void handleOpen(const std::string& from, xmpp_stanza_t* payload);
    void handleBalance(const std::string& from);
    void handleResult(const std::string& from, xmpp_stanza_t* payload);
    void handlePresence(const std::string& from, const std::string& type);
    /// The stake of a seek or open, or nullopt (logged) when it is not one of the stakes.
    std::optional<int> stakeOf(const std::string& from, xmpp_stanza_t* payload);
    /// True when `from` can cover `stake`; otherwise it is refused and told its balance.
    bool covers(const std::string& from, int stake);
    void refuse(const std::string& to, const char* reason, int stake);
    void openRoom(const Pairing& pairing);
    void roomAnswered(const std::string& matchId, bool ok, const std::string& why);
    /// Holds both stakes and stores the match; false, with both sides told why, when the room
    /// could not be set up or a side cannot cover the stake.
    bool holdStakes(const Pairing& pairing, const MatchRecord& record, bool roomFailed);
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
    FriendOpenings openings_;
    ResultBook book_;
    /// The devices (full JIDs) of each player that told the referee they are here.
    std::map<std::string, std::set<std::string>> devices_;
    std::map<std::string, RoomSetup> rooms_;
    std::atomic<std::size_t> waitingCount_{0};
};

}  // namespace referee
