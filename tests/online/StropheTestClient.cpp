/*
 * Wraps one libstrophe connection so that a test can drive it step by step from its own thread.
 * The two connect functions start a connection and wait in pollUntil(), which runs the library's
 * event loop; the callbacks fire inside that loop, where onConnection() moves state_ and
 * onStanza() appends to received_. The wait functions then search received_ between turns of the
 * loop. Stanzas they return belong to the link and die with it.
 */
#include "online/StropheTestClient.h"

#include <cstring>

#include "referee/componentConnect.h"

namespace online_test {

StropheTestClient::StropheTestClient() {
    // A static local is initialised once per process, even with several threads, so the library is
    // set up before the first context and not again for later links.
    static const bool initialized = (xmpp_initialize(), true);
    (void)initialized;
    ctx_ = xmpp_ctx_new(nullptr, nullptr);
    conn_ = xmpp_conn_new(ctx_);
}

StropheTestClient::~StropheTestClient() {
    // Closing the stream takes further turns of the loop, so the link is polled for up to 2 s
    // until onConnection() reports the end.
    if (state_ == State::Connected) {
        xmpp_disconnect(conn_);
        pollUntil([this] { return state_ != State::Connected; }, std::chrono::seconds(2));
    }
    // Stanzas are allocated through the context, so they are released before it, and the
    // connection goes before the context as well.
    for (auto* stanza : received_) xmpp_stanza_release(stanza);
    xmpp_conn_release(conn_);
    xmpp_ctx_free(ctx_);
}

std::unique_ptr<StropheTestClient> StropheTestClient::connectClient(const std::string& domain,
                                                                    int port,
                                                                    const std::string& name,
                                                                    const std::string& password,
                                                                    std::string& error) {
    std::unique_ptr<StropheTestClient> link(new StropheTestClient);
    xmpp_conn_set_flags(link->conn_, XMPP_CONN_FLAG_DISABLE_TLS);
    xmpp_conn_set_jid(link->conn_, (name + "@" + domain).c_str());
    xmpp_conn_set_pass(link->conn_, password.c_str());
    // The explicit host and port replace the DNS lookup of the domain, so a made-up domain still
    // reaches the loopback server. The callback keeps the raw link pointer, which stays valid
    // because the object never moves out of its unique_ptr.
    if (xmpp_connect_client(link->conn_, "127.0.0.1", static_cast<unsigned short>(port),
                            onConnection, link.get()) != XMPP_EOK) {
        error = "cannot start connecting";
        return nullptr;
    }
    if (!link->waitConnected(error)) return nullptr;
    // Without initial presence the server does not treat the resource as available and would not
    // route messages for the bare JID to it. The text is only queued here and leaves with the next
    // poll.
    xmpp_send_raw_string(link->conn_, "<presence/>");
    return link;
}

std::unique_ptr<StropheTestClient> StropheTestClient::connectComponent(int port,
                                                                       const std::string& jid,
                                                                       const std::string& secret,
                                                                       std::string& error) {
    std::unique_ptr<StropheTestClient> link(new StropheTestClient);
    if (referee::connectComponent(link->conn_, "127.0.0.1", port, jid, secret, onConnection,
                                  link.get()) != XMPP_EOK) {
        error = "cannot start connecting";
        return nullptr;
    }
    if (!link->waitConnected(error)) return nullptr;
    return link;
}

bool StropheTestClient::waitConnected(std::string& error) {
    pollUntil([this] { return state_ != State::Connecting; });
    if (state_ == State::Connected) return true;
    // Still Connecting means that the time ran out; another state means that the connection ended
    // before it could be used.
    error = state_ == State::Connecting ? "no answer from the server" : "the server refused";
    return false;
}

void StropheTestClient::onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int,
                                     xmpp_stream_error_t*, void* self) {
    auto* link = static_cast<StropheTestClient*>(self);
    if (event == XMPP_CONN_CONNECT) {
        link->state_ = State::Connected;
        const char* bound = xmpp_conn_get_bound_jid(conn);
        // A component binds no resource, so there may be no bound JID, and the configured one is
        // used instead.
        link->jid_ = bound ? bound : xmpp_conn_get_jid(conn);
        // The three null filters for namespace, name and type let every stanza through to
        // onStanza().
        xmpp_handler_add(conn, onStanza, nullptr, nullptr, nullptr, link);
    } else {
        // The same event means two things: before the connection was up it is a failed sign-in,
        // afterwards a closed link.
        link->state_ = link->state_ == State::Connecting ? State::Failed : State::Closed;
    }
}

int StropheTestClient::onStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    auto* link = static_cast<StropheTestClient*>(self);
    // The library drops its own stanza once the handlers have run, so a copy is kept. Returning 1
    // keeps the handler installed; 0 would remove it after the first stanza.
    link->received_.push_back(xmpp_stanza_copy(stanza));
    return 1;
}

bool StropheTestClient::sendXml(const std::string& xml) {
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx_, xml.c_str());
    if (!stanza) return false;
    xmpp_send(conn_, stanza);
    xmpp_stanza_release(stanza);
    // Nothing else polls this link: write the stanza out now.
    pollUntil([this] { return xmpp_conn_send_queue_len(conn_) == 0; }, std::chrono::seconds(2));
    return true;
}

void StropheTestClient::sendRaw(const std::string& bytes) {
    // The length is passed explicitly, so the bytes may include NUL.
    xmpp_send_raw(conn_, bytes.data(), bytes.size());
    pollUntil([this] { return xmpp_conn_send_queue_len(conn_) == 0; }, std::chrono::seconds(2));
}

// The condition is tested before the first turn, so one that already holds returns without
// touching the network. It is called again for the result, so it must bear repeated calls; that
// last call also counts what arrived in the final turn.
bool StropheTestClient::pollUntil(const std::function<bool()>& done,
                                  std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < deadline) xmpp_run_once(ctx_, 5);
    return done();
}

xmpp_stanza_t* StropheTestClient::waitForPayload(const char* name, const char* ns,
                                                 std::chrono::milliseconds bound) {
    xmpp_stanza_t* found = nullptr;
    pollUntil(
        [&] {
            // The step in the loop head runs after a hit too, so the found message is used up, and
            // messages that did not match are passed over for good. With an iq, a plain message
            // and a matching message, payloadsTaken_ goes from 0 to 3 and the next call starts at
            // index 3. Payloads must therefore be awaited in the order they arrive.
            for (; payloadsTaken_ < received_.size() && !found; ++payloadsTaken_) {
                xmpp_stanza_t* stanza = received_[payloadsTaken_];
                if (std::strcmp(xmpp_stanza_get_name(stanza), "message") == 0)
                    found = xmpp_stanza_get_child_by_name_and_ns(stanza, name, ns);
            }
            return found != nullptr;
        },
        bound);
    return found;
}

xmpp_stanza_t* StropheTestClient::waitForIq(const std::string& id,
                                            std::chrono::milliseconds bound) {
    xmpp_stanza_t* found = nullptr;
    pollUntil(
        [&] {
            // Scans from the start each time and leaves payloadsTaken_ alone, so a reply that came
            // earlier is still found. Any iq type matches, errors included, and of several with
            // the same id the latest wins.
            for (auto* stanza : received_) {
                const char* stanzaId = xmpp_stanza_get_id(stanza);
                if (std::strcmp(xmpp_stanza_get_name(stanza), "iq") == 0 && stanzaId &&
                    id == stanzaId)
                    found = stanza;
            }
            return found != nullptr;
        },
        bound);
    return found;
}

std::string attribute(xmpp_stanza_t* stanza, const char* name) {
    // A null stanza is accepted, so the result of a wait that timed out can be passed straight in.
    const char* value = stanza ? xmpp_stanza_get_attribute(stanza, name) : nullptr;
    return value ? value : "";
}

}  // namespace online_test
