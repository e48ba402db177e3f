/*
 * Drives libstrophe connections from poll and turns what they report into queued events. Signing
 * in or sending an unsigned iq sets the mode and calls start; poll then runs the library, whose
 * callbacks change the flags in Native and queue events for takeEvents. A callback does not free
 * its connection but sets releaseConn, and poll releases it once the library's loop has returned.
 * A link lost while signed in leaves its stream state in resumeState, which start hands to the
 * next connection.
 */
#include "online/XmppLink.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strophe.h>
#include <sys/socket.h>

#include <fstream>
#include <mutex>

#include "engine/core/Log.h"

namespace online {

namespace {

/// Deeper elements are dropped as they are copied: nothing the game reads nests this far, and
/// a hostile stanza should not cost the stack.
constexpr int kMaxDepth = 12;
/// A resumed stream must be back within this long; the server keeps it no longer.
constexpr double kResumeWindow = 30;
// Seconds to wait after a failed attempt to resume before the next one.
constexpr double kResumeRetry = 2;

// Copies an element and its subtree into plain values. The root has depth 0, so elements down to
// depth 12 are copied, and those at 12 keep their text and attributes but lose their child
// elements. Separate runs of text are joined into one string, so their position between child
// elements is not kept.
Stanza copyOf(xmpp_stanza_t* s, int depth) {
    Stanza out;
    if (const char* name = xmpp_stanza_get_name(s)) out.name = name;
    const int count = xmpp_stanza_get_attribute_count(s);
    if (count > 0) {
        // The library fills the array with names and values in turn, so each attribute takes two
        // slots: 3 attributes need 6.
        std::vector<const char*> pairs(std::size_t(count) * 2);
        const int filled = xmpp_stanza_get_attributes(s, pairs.data(), count * 2);
        for (int i = 0; i + 1 < filled; i += 2)
            out.attributes.emplace_back(pairs[i] ? pairs[i] : "", pairs[i + 1] ? pairs[i + 1] : "");
    }
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(s); c; c = xmpp_stanza_get_next(c)) {
        if (xmpp_stanza_is_text(c)) {
            if (const char* t = xmpp_stanza_get_text_ptr(c)) out.text += t;
        } else if (depth < kMaxDepth) {
            out.children.push_back(copyOf(c, depth + 1));
        }
    }
    return out;
}

/// Keep-alive probes find a link that died without a word (a phone changing networks), and a
/// shot leaves at once instead of waiting behind the delayed acknowledgement of the last aim.
int tuneSocket(xmpp_conn_t* conn, void* socket) {
    const int on = 1;
    if (setsockopt(*static_cast<int*>(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        engine::Log::line("online: could not turn off the send delay");
    return xmpp_sockopt_cb_keepalive(conn, socket);
}

bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

bool Endpoint::isLoopback() const { return isLoopbackHost(host); }

/// The library's objects and callbacks. Callbacks only record what happened; connections are
/// made and released in `poll`, outside the library's own loop.
struct XmppLink::Native {
    // What the current connection is for. At idle the outcome has been reported or is no longer
    // wanted, so onConn queues nothing when the connection ends.
    enum class Mode { idle, signIn, unsignedIq };

    XmppLink& owner;
    xmpp_log_t log{&Native::onLog, this};
    xmpp_ctx_t* ctx = nullptr;
    xmpp_conn_t* conn = nullptr;
    Mode mode = Mode::idle;
    Endpoint server;
    std::string trustedCertificates;
    std::string jid, password;
    Stanza request;
    std::string requestId;
    bool online = false;
    // Set before a deliberate disconnect, so that onConn does not take it for a lost link and try
    // to resume.
    bool closing = false;
    bool authRefused = false;
    bool resuming = false;
    // Owned here only between two connections: onConn takes it from the lost one and start gives
    // it to the next. If it is still held, signIn or the destructor frees it.
    xmpp_sm_state_t* resumeState = nullptr;
    double now = 0, resumeDeadline = 0, nextAttempt = -1;
    // Asks poll to release the connection as soon as it is disconnected.
    bool releaseConn = false;

    explicit Native(XmppLink& link) : owner(link) {
        static std::once_flag once;
        std::call_once(once, [] { xmpp_initialize(); });
        ctx = xmpp_ctx_new(nullptr, &log);
    }
    ~Native() {
        // The connection belongs to the context, so it has to be released before the context is
        // freed.
        dropConn();
        if (resumeState) xmpp_free_sm_state(resumeState);
        xmpp_ctx_free(ctx);
    }

    /// The library reports a refused sign-in only in its log; its debug lines (which carry the
    /// stanzas sent, credentials included) are never copied anywhere.
    static void onLog(void* self, xmpp_log_level_t level, const char* area, const char* msg) {
        auto& n = *static_cast<Native*>(self);
        const std::string text = msg ? msg : "";
        // Checked before the level, so a refusal logged below error level still sets the flag that
        // onConn reads to choose notAuthorized.
        if (text.find("auth failed") != std::string::npos ||
            text.find("Cannot authenticate") != std::string::npos)
            n.authRefused = true;
        if (level == XMPP_LEVEL_ERROR) engine::Log::print("online: ", area ? area : "", ": ", text);
    }

    void dropConn() {
        if (!conn) return;
        if (!xmpp_conn_is_disconnected(conn)) {
            closing = true;
            xmpp_disconnect(conn);
            // Gives the stream up to 50 rounds of 10 ms, about half a second, to close in order.
            // Callbacks run in here, so callers that want no event from the old link set the mode
            // to idle first.
            for (int i = 0; i < 50 && !xmpp_conn_is_disconnected(conn); ++i) xmpp_run_once(ctx, 10);
        }
        xmpp_conn_release(conn);
        conn = nullptr;
        online = false;
    }

    void start() {
        dropConn();
        // Cleared after dropConn, which may have just set it; left true, a later loss of the new
        // link would count as deliberate.
        closing = false;
        authRefused = false;
        conn = xmpp_conn_new(ctx);
        xmpp_conn_set_sockopt_callback(conn, &tuneSocket);
        xmpp_conn_set_flags(
            conn, server.isLoopback() ? XMPP_CONN_FLAG_DISABLE_TLS : XMPP_CONN_FLAG_MANDATORY_TLS);
        if (!trustedCertificates.empty()) xmpp_conn_set_cafile(conn, trustedCertificates.c_str());
        const auto port = static_cast<unsigned short>(server.port);
        if (mode == Mode::signIn) {
            xmpp_conn_set_jid(conn, jid.c_str());
            xmpp_conn_set_pass(conn, password.c_str());
            if (resumeState) {
                xmpp_conn_set_sm_state(conn, resumeState);
                // The connection owns the state from here on; keeping the pointer would free it
                // twice.
                resumeState = nullptr;
            }
            if (xmpp_connect_client(conn, server.host.c_str(), port, &Native::onConn, this) != 0)
                fail(Failure::unreachable);
        } else {
            // No account is involved yet, so the stream is addressed with the domain alone and no
            // password is set.
            xmpp_conn_set_jid(conn, server.xmppDomain().c_str());
            if (xmpp_connect_raw(conn, server.host.c_str(), port, &Native::onConn, this) != 0)
                fail(Failure::unreachable);
        }
    }

    // Ends the attempt with a closed event. It may run inside a library callback, so it leaves the
    // release to poll.
    void fail(Failure why) {
        mode = Mode::idle;
        releaseConn = true;
        owner.queue({Event::Kind::closed, why, {}});
    }

    static void onConn(xmpp_conn_t* conn, xmpp_conn_event_t event, int error,
                       xmpp_stream_error_t* streamError, void* self) {
        auto& n = *static_cast<Native*>(self);
        if (conn != n.conn) return;
        // A raw stream reports itself opened too; its iq goes out on the server's features.
        if (event == XMPP_CONN_CONNECT && n.mode == Mode::unsignedIq) return;
        if (event == XMPP_CONN_CONNECT) {
            // The library forgets a connection's handlers when it (re)connects.
            xmpp_handler_add(conn, &Native::onStanza, nullptr, nullptr, nullptr, self);
            n.online = true;
            const char* bound = xmpp_conn_get_bound_jid(conn);
            // Read before it is overwritten: the comparison below needs the address of the session
            // that was lost.
            const std::string before = n.owner.boundJid_;
            n.owner.boundJid_ = bound && *bound ? bound : n.jid;
            // A stream the server no longer had is bound anew, under another resource: a new
            // session, which must announce itself again.
            const bool resumed = n.resuming && n.owner.boundJid_ == before;
            n.owner.queue({resumed ? Event::Kind::resumed : Event::Kind::signedIn, {}, {}});
            n.resuming = false;
            return;
        }
        if (event == XMPP_CONN_RAW_CONNECT) {
            // Registered before the stream is opened, so the features cannot arrive without a
            // handler.
            xmpp_handler_add(conn, &Native::onFeatures, XMPP_NS_STREAMS, "features", nullptr, self);
            xmpp_conn_open_stream_default(conn);
            return;
        }
        // Disconnected or failed.
        const bool wasOnline = n.online;
        n.online = false;
        // Tested first, because a wanted end must not reach the resume logic below. A mode other
        // than idle means close() is still owed its closed event.
        if (n.closing || n.mode == Mode::idle) {
            if (n.mode != Mode::idle) n.fail(Failure::none);
            return;
        }
        if (n.mode == Mode::unsignedIq) {
            n.fail(Failure::unreachable);
            return;
        }
        // The first sign-in never succeeded, so there is no stream to resume.
        if (!wasOnline && !n.resuming) {
            n.fail(n.authRefused || (error == 0 && streamError &&
                                     streamError->type == XMPP_SE_NOT_AUTHORIZED)
                       ? Failure::notAuthorized
                       : Failure::unreachable);
            return;
        }
        // Lost after signing in: keep the stream's count and come back for it.
        if (!n.resuming) n.resumeDeadline = n.now + kResumeWindow;
        // Takes the state out of the connection, which must happen before poll releases it. Null
        // means there is nothing to resume with.
        n.resumeState = xmpp_conn_get_sm_state(conn);
        if (!n.resumeState || n.now >= n.resumeDeadline) {
            n.resuming = false;
            n.fail(Failure::dropped);
            return;
        }
        engine::Log::print("online: link lost (error ", error, "); resuming");
        n.resuming = true;
        n.nextAttempt = wasOnline ? n.now : n.now + kResumeRetry;
        // The mode stays signIn and no event is queued, so the game hears of the loss only through
        // a later resumed, signedIn or closed.
        n.releaseConn = true;
    }

    static int onFeatures(xmpp_conn_t* conn, xmpp_stanza_t*, void* self) {
        auto& n = *static_cast<Native*>(self);
        if (conn != n.conn || n.mode != Mode::unsignedIq) return 0;
        // The reply is matched by id, and its handler is in place before the request leaves.
        xmpp_id_handler_add(conn, &Native::onReply, n.requestId.c_str(), self);
        xmpp_stanza_t* s = xmpp_stanza_new_from_string(n.ctx, n.request.toXml().c_str());
        if (s) {
            xmpp_send(conn, s);
            xmpp_stanza_release(s);
        }
        // Returning 0 removes the handler, so the request is sent once.
        return 0;
    }

    static int onReply(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self) {
        auto& n = *static_cast<Native*>(self);
        if (conn != n.conn) return 0;
        n.owner.queue({Event::Kind::stanza, {}, copyOf(stanza, 0)});
        // Idle before the disconnect, so the end of the stream queues no closed event after the
        // reply.
        n.mode = Mode::idle;
        n.closing = true;
        n.releaseConn = true;
        xmpp_disconnect(conn);
        return 0;
    }

    static int onStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self) {
        auto& n = *static_cast<Native*>(self);
        if (conn != n.conn) return 1;
        const char* name = xmpp_stanza_get_name(stanza);
        const std::string kind = name ? name : "";
        if (kind == "message" || kind == "presence" || kind == "iq")
            n.owner.queue({Event::Kind::stanza, {}, copyOf(stanza, 0)});
        // Returning 1 keeps the handler for the next stanza.
        return 1;
    }
};

XmppLink::XmppLink() : native_(std::make_unique<Native>(*this)) {}

XmppLink::~XmppLink() {
    // Destroying Native may run the library's loop once more; at idle, onConn queues no closed
    // event and so does not call onArrival on a link that is going away.
    native_->mode = Native::Mode::idle;
    native_.reset();
}

void XmppLink::setTrustedCertificates(const std::string& path) {
    // The library gives up on TLS altogether when it cannot load the file, where the system's
    // authorities alone may still do.
    const bool readable = path.empty() || std::ifstream(path).good();
    if (!readable)
        engine::Log::print("online: cannot read the trusted certificates in ", path,
                           "; only the system's are trusted");
    native_->trustedCertificates = readable ? path : std::string();
}

void XmppLink::signIn(const Endpoint& server, const std::string& jid, const std::string& password) {
    Native& n = *native_;
    // Idle while the old connection is dropped, so its end is not reported as the new link's.
    // Events already queued stay for takeEvents.
    n.mode = Native::Mode::idle;
    n.dropConn();
    // A state kept from the old link must not be handed to the new sign-in's connection.
    if (n.resumeState) xmpp_free_sm_state(n.resumeState);
    n.resumeState = nullptr;
    n.resuming = false;
    boundJid_.clear();
    n.mode = Native::Mode::signIn;
    n.server = server;
    n.jid = jid;
    n.password = password;
    n.start();
}

void XmppLink::sendUnsignedIq(const Endpoint& server, Stanza request) {
    Native& n = *native_;
    n.mode = Native::Mode::idle;
    n.dropConn();
    boundJid_.clear();
    n.mode = Native::Mode::unsignedIq;
    n.server = server;
    n.requestId = request.attr("id");
    // The request and the reply handler need the same id, so a missing one is generated and stored
    // in both.
    if (n.requestId.empty()) request.set("id", n.requestId = nextId());
    n.request = std::move(request);
    n.start();
}

void XmppLink::send(const Stanza& stanza) {
    Native& n = *native_;
    if (!n.conn || !n.online) {
        engine::Log::print("online: not signed in; ", stanza.name, " not sent");
        return;
    }
    xmpp_stanza_t* s = xmpp_stanza_new_from_string(n.ctx, stanza.toXml().c_str());
    if (!s) {
        engine::Log::print("online: could not build a ", stanza.name, " stanza; not sent");
        return;
    }
    xmpp_send(n.conn, s);
    xmpp_stanza_release(s);
}

void XmppLink::close() {
    Native& n = *native_;
    // Nothing is left to close, and a second closed event would be wrong.
    if (n.mode == Native::Mode::idle) return;
    // With a live connection the closed event comes from onConn once the stream has ended;
    // otherwise no callback will come, so fail queues it at once.
    if (n.conn && !xmpp_conn_is_disconnected(n.conn)) {
        n.closing = true;
        xmpp_disconnect(n.conn);
    } else {
        n.fail(Failure::none);
    }
}

void XmppLink::poll(double now) {
    Native& n = *native_;
    // Stored before the library runs, because onConn reads it to set and check the resume times.
    n.now = now;
    if (n.conn) xmpp_run_once(n.ctx, 0);
    if (n.releaseConn && (!n.conn || xmpp_conn_is_disconnected(n.conn))) {
        n.releaseConn = false;
        n.dropConn();
    }
    // Comes after the release above, so a link lost in this call can begin its first attempt to
    // resume in the same call.
    if (n.resuming && !n.conn && now >= n.nextAttempt) {
        n.nextAttempt = now + kResumeRetry;
        n.start();
    }
}

std::vector<XmppLink::Event> XmppLink::takeEvents() {
    std::vector<Event> taken;
    // Leaves the list empty, so the next event to arrive calls onArrival again.
    taken.swap(events_);
    return taken;
}

bool XmppLink::signedIn() const { return native_->online; }

// The counter is not reset by a new sign-in, so ids go on rising: "c1", "c2" and so on.
std::string XmppLink::nextId() { return "c" + std::to_string(++ids_); }

void XmppLink::queue(Event event) {
    // Only the step from empty to one event calls onArrival, and the event is already in the list
    // by then. Because start and close can fail at once, the call may come from inside signIn,
    // sendUnsignedIq or close as well as poll.
    const bool first = events_.empty();
    events_.push_back(std::move(event));
    if (first && onArrival) onArrival();
}

}  // namespace online
