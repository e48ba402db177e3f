#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/Stanza.h"

namespace online {

/// Where the game's server listens and which XMPP domain it serves.
struct Endpoint {
    std::string host;
    int port = 5222;
    std::string domain;  ///< the accounts' domain; the host when empty
    const std::string& xmppDomain() const { return domain.empty() ? host : domain; }
    /// A server on this machine may be reached without TLS (tests, a local server); any other
    /// link refuses to go on unencrypted.
    bool isLoopback() const;
};

/// The one link to the server, over the network library. It never blocks and never runs a
/// thread: `poll` does whatever the sockets have ready and returns. What arrives is kept in
/// order (`takeEvents`) for the game to take on its main thread, never handed to game code
/// from inside the library's callbacks.
///
/// Stream management (XEP-0198) is on: the library keeps count of the stanzas both ways, and
/// a link that drops after signing in reconnects by itself and resumes the stream, so direct
/// messages sent meanwhile are not lost; only a drop that cannot be resumed ends the link.
/// When the server no longer has the stream, the link is bound anew and `signedIn` comes
/// again: a new session, with nothing of the old one's.
class XmppLink {
public:
    enum class Failure {
        none,           ///< closed on purpose
        unreachable,    ///< no server answered
        notAuthorized,  ///< the server refused the name and password
        dropped,        ///< lost after signing in, and could not resume
    };
    struct Event {
        enum class Kind { signedIn, resumed, closed, stanza } kind;
        Failure failure = Failure::none;
        Stanza stanza;  ///< for `stanza`
    };

    XmppLink();
    ~XmppLink();
    XmppLink(const XmppLink&) = delete;
    XmppLink& operator=(const XmppLink&) = delete;

    /// Trusts the certificate authorities in the PEM file at `path` as well as the system's
    /// from the next connection on (the phone's TLS library finds none of the system's by
    /// itself); empty for the system's alone. A file that cannot be read is logged and left
    /// out: the link still tries, and a server it cannot check is `unreachable`.
    void setTrustedCertificates(const std::string& path);
    /// Starts signing in as `jid` (SCRAM, as the library chooses); `signedIn` or `closed`
    /// follows. Forgets any link there was.
    void signIn(const Endpoint& server, const std::string& jid, const std::string& password);
    /// Opens a stream without signing in, sends `request` (an iq) once the server is ready and
    /// hands its reply over as a `stanza` event, then closes without a further event (a
    /// `closed` event with `unreachable` when no reply came).
    /// Accounts are made this way (XEP-0077).
    void sendUnsignedIq(const Endpoint& server, Stanza request);
    /// Sends a stanza on a signed-in link; dropped with a log line otherwise.
    void send(const Stanza& stanza);
    /// Closes the link; a `closed` event follows.
    void close();

    /// Runs the network for what is ready now; `now` is the game clock, for the resume timer.
    void poll(double now);
    /// Everything that arrived since the last call, oldest first.
    std::vector<Event> takeEvents();
    /// Called from `poll` when an event is queued while none were waiting, so its owner can
    /// arrange to take them.
    std::function<void()> onArrival;

    bool signedIn() const;
    /// The full address the server gave this link ("name@domain/resource"); empty before.
    const std::string& boundJid() const { return boundJid_; }
    /// A fresh stanza id, unique for this link.
    std::string nextId();

    struct Native;

private:
    std::unique_ptr<Native> native_;
    std::vector<Event> events_;
    std::string boundJid_;
    long ids_ = 0;

    friend struct Native;
    void queue(Event event);
};

}  // namespace online
