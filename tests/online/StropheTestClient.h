#pragma once

#include <strophe.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace online_test {

/// A bare XMPP link for tests, as a client or as an external component, polled by the test's
/// own thread: nothing happens between calls. Every stanza received is kept, in order, until
/// the link is destroyed; received() hands out copies the caller must not release.
class StropheTestClient {
public:
    /// Signs in `name@domain` on the plain c2s port (no TLS), bound to a resource of its own.
    static std::unique_ptr<StropheTestClient> connectClient(const std::string& domain, int port,
                                                            const std::string& name,
                                                            const std::string& password,
                                                            std::string& error);
    /// Connects as the component `jid` with the shared `secret` (XEP-0114).
    static std::unique_ptr<StropheTestClient> connectComponent(int port, const std::string& jid,
                                                               const std::string& secret,
                                                               std::string& error);
    ~StropheTestClient();
    StropheTestClient(const StropheTestClient&) = delete;
    StropheTestClient& operator=(const StropheTestClient&) = delete;

    const std::string& jid() const { return jid_; }  ///< the full JID the server bound
    bool connected() const { return state_ == State::Connected; }

    /// Sends one stanza written as XML; false when it does not parse.
    bool sendXml(const std::string& xml);
    /// Sends bytes as they are, well-formed or not, as a hostile client would.
    void sendRaw(const std::string& bytes);
    /// Polls the link until `done` holds or `bound` passes; returns `done()`.
    bool pollUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds bound = std::chrono::seconds(10));
    /// Polls until a message carrying a child `name` in `ns` arrives past the ones already
    /// taken; returns that child (owned by this object), nullptr after `bound`.
    xmpp_stanza_t* waitForPayload(const char* name, const char* ns,
                                  std::chrono::milliseconds bound = std::chrono::seconds(10));
    /// Polls until an iq reply with `id` arrives; nullptr after `bound`.
    xmpp_stanza_t* waitForIq(const std::string& id,
                             std::chrono::milliseconds bound = std::chrono::seconds(10));
    const std::vector<xmpp_stanza_t*>& received() const { return received_; }
    xmpp_ctx_t* context() const { return ctx_; }

private:
    enum class State { Connecting, Connected, Failed, Closed };
    StropheTestClient();
    bool waitConnected(std::string& error);
    static void onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int error,
                             xmpp_stream_error_t* streamError, void* self);
    static int onStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self);

    xmpp_ctx_t* ctx_ = nullptr;
    xmpp_conn_t* conn_ = nullptr;
    State state_ = State::Connecting;
    std::string jid_;
    std::vector<xmpp_stanza_t*> received_;
    std::size_t payloadsTaken_ = 0;
};

/// The text of `stanza`'s attribute, "" when absent.
std::string attribute(xmpp_stanza_t* stanza, const char* name);

}  // namespace online_test
