/*
 * Keeps one online client alive as a component of a scene object and can sign it in from the
 * command line. instance() builds the object, the component and the client, in that order, and
 * connects the callbacks. After that Update runs the network each frame, an arrival posts a
 * message, and that message has OnOnlineEvents deliver what is queued. The command-line path can
 * do the polling and delivering itself.
 */
#include "online/OnlineSession.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/Time.h"

using namespace engine;

Ref<OnlineSession> OnlineSession::instance_;

namespace {

/// A password file holds one short line; anything bigger is not one.
constexpr std::size_t kMaxPasswordFile = 1024;

// Whether a sign-in has come to an outcome, good or bad. offline counts as none, since it is also
// the status a client starts with.
bool terminal(online::OnlineClient::Status s) {
    using S = online::OnlineClient::Status;
    return s != S::signingIn && s != S::creatingAccount && s != S::offline;
}

}  // namespace

online::Endpoint OnlineSession::defaultServer() { return {"127.0.0.1", 5222, "cushion.localhost"}; }

// The name must match the one the arrival callback posts in instance().
OnlineSession::OnlineSession() { registerMethod("OnOnlineEvents", &OnlineSession::OnOnlineEvents); }

OnlineSession* OnlineSession::existing() { return instance_.get(); }

// Naming another host replaces the session, so do not keep the returned reference or its client
// across such a call.
OnlineSession& OnlineSession::instance(std::optional<online::Endpoint> server) {
    if (OnlineSession* s = instance_.get()) {
        if (!server || server->host == s->client().server().host) return *s;
        // Another server: the old link goes with its session.
        GameObject::Destroy(&s->gameObject());
    }
    GameObject& holder = GameObject::Create(kObjectName);
    GameObject::DontDestroyOnLoad(holder);
    auto& session = holder.AddComponent<OnlineSession>();
    // The component is added without a client, so client() and Update must not be used before this
    // line.
    session.client_ = std::make_unique<online::OnlineClient>(server.value_or(defaultServer()),
                                                             &PlayerPrefs::store());
    // The phone's TLS library finds none of the phone's trusted authorities by itself: its
    // host hands them over as a file. The desktop's host has no such answer, and OpenSSL's
    // own are used.
    if (HostActivity* host = Platform::currentActivity())
        session.client_->link().setTrustedCertificates(host->ask("trustedCertificatesFile", {}));
    // Captures nothing and names its target, so a queued message holds no pointer to a session
    // since destroyed.
    session.client_->setOnArrival(
        [] { Runtime::current().postMessage(kObjectName, "OnOnlineEvents"); });
    // The raw pointer cannot dangle: the callback is a member of the client it points to.
    session.client_->onStatus = [c = session.client_.get()](online::OnlineClient::Status s) {
        if (s == online::OnlineClient::Status::signedIn)
            Log::print("online sign-in: signed in as ", c->jid());
        else if (terminal(s))
            Log::print("online sign-in: failed, ", online::OnlineClient::messageKey(s));
    };
    // Set before the hook runs, so a hook that calls instance() gets this session and does not
    // make a second one.
    instance_ = Ref<OnlineSession>(&session);
    if (onClientMade) onClientMade(*session.client_);
    return session;
}

// The domain is cut off first, so that the port ends the remaining text: "box:5222@club" gives
// domain "club", then host "box" and port 5222.
std::optional<online::Endpoint> OnlineSession::parseServer(const std::string& text,
                                                           std::string& why) {
    online::Endpoint e;
    std::string rest = text;
    if (const auto at = rest.find('@'); at != std::string::npos) {
        e.domain = rest.substr(at + 1);
        rest.resize(at);
    }
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        why = "must look like HOST:PORT, e.g. 127.0.0.1:5222";
        return std::nullopt;
    }
    e.host = rest.substr(0, colon);
    const std::string port = rest.substr(colon + 1);
    // from_chars stops at the first non-digit without failing, so "52x" would pass as 52 if `end`
    // were not compared.
    const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), e.port);
    if (failure != std::errc() || end != port.data() + port.size() || e.port < 1 ||
        e.port > 65535) {
        why = "the port must be a number from 1 to 65535";
        return std::nullopt;
    }
    // An empty domain passes, having no characters to check. A host with colons of its own, such
    // as an IPv6 address, is turned down here.
    const auto fine = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    };
    for (const std::string* part : {&e.host, &e.domain})
        for (char c : *part)
            if (!fine(c)) {
                why = "the host and domain take letters, digits, '.' and '-' only";
                return std::nullopt;
            }
    return e;
}

void OnlineSession::signInFromCommandLine(const std::string& server, const std::string& account,
                                          const std::string& passwordFile, bool wait) {
    std::string why;
    auto endpoint = parseServer(server, why);
    if (!endpoint) {
        Log::print("online sign-in: --server ", why);
        return;
    }
    std::string name = account;
    if (const auto at = name.find('@'); at != std::string::npos) {
        // A domain given with the server wins over the account's.
        if (endpoint->domain.empty()) endpoint->domain = name.substr(at + 1);
        name.resize(at);
    }
    std::ifstream file(passwordFile, std::ios::binary);
    // One byte over the limit tells the sizes apart: a file of 1024 bytes hits its end, one of
    // 1025 fills the buffer without doing so and is refused. A missing or empty file is refused
    // too.
    std::string password(kMaxPasswordFile + 1, '\0');
    file.read(password.data(), std::streamsize(password.size()));
    if (!file.eof() || file.gcount() == 0) {
        Log::print("online sign-in: cannot read a password of at most ", kMaxPasswordFile,
                   " bytes from ", passwordFile);
        return;
    }
    password.resize(std::size_t(file.gcount()));
    password = password.substr(0, password.find_first_of("\r\n"));
    online::OnlineClient& c = instance(endpoint).client();
    c.signIn(name, password);
    if (!wait) return;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // A badly formed name or password is an outcome already, so the loop is then skipped.
    while (!terminal(c.status()) && seconds() < kCommandLineWait) {
        c.poll(seconds());
        c.deliver(seconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Running out of time is only logged; the attempt itself is not cancelled.
    if (!terminal(c.status()))
        Log::print("online sign-in: no answer from ", server, " within ", kCommandLineWait, " s");
}

// Invitations are also expired here because deliver() runs only after an arrival, and on a quiet
// link they would otherwise never run out.
void OnlineSession::Update() {
    client_->poll(Time::time());
    client_->invitations().expire(Time::time());
}

void OnlineSession::OnOnlineEvents() { client_->deliver(Time::time()); }
