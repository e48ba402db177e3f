/*
 * Turns the link's events into one sign-in status and routes incoming stanzas to the friends list,
 * the invitations or the matchmaking. A sign-in checks the credentials, hands them to the link and
 * returns; its outcome comes later as an event through deliver(). Making an account sends a
 * registration request outside a session, and a good reply starts an ordinary sign-in with the
 * name and password held since. status_ is shared by all of this: it decides how a closed link and
 * a stanza are read.
 */
#include "online/OnlineClient.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "online/registration.h"

namespace online {

namespace {

constexpr std::size_t kMaxName = 32;
// Sent with the registration request; handleStanza takes an iq as the reply only if it carries
// this id.
constexpr const char* kRegistrationId = "register1";

// Draws each character from the system's random source; `alphabet` must not be empty, as its
// length is the divisor.
std::string randomText(std::size_t length, const char* alphabet) {
    static std::random_device device;
    const std::size_t size = std::char_traits<char>::length(alphabet);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += alphabet[device() % size];
    return out;
}

}  // namespace

// The models send through a captured `this`, so the client must stay at one address. link_ is
// declared before them and so outlives them.
OnlineClient::OnlineClient(Endpoint server, engine::PrefsStore* prefs, double invitationExpiry)
    : server_(std::move(server)),
      prefs_(prefs),
      friends_([this](Stanza s) { link_.send(s); }),
      invitations_([this](Stanza s) { link_.send(s); }, invitationExpiry),
      matchmaking_([this](Stanza s) { link_.send(s); }, prefs) {}

// The first character has to pass both tests: "-bob" fails the first, "Bob" the lower-case one,
// while "bob-7" passes.
bool OnlineClient::validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxName) return false;
    if (!std::isalnum(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

// On failure the status names the reason and nothing is sent. The password's length is counted in
// bytes, both bounds included.
bool OnlineClient::checkCredentials(const std::string& name, const std::string& password) {
    if (!validName(name)) {
        setStatus(Status::badName);
        return false;
    }
    if (password.size() < kMinPassword || password.size() > kMaxPassword) {
        setStatus(Status::badPassword);
        return false;
    }
    return true;
}

void OnlineClient::signIn(const std::string& name, const std::string& password) {
    guest_ = false;
    beginSignIn(name, password);
}

void OnlineClient::createAccount(const std::string& name, const std::string& password) {
    guest_ = false;
    beginCreate(name, password);
}

// jid_ is emptied so that no earlier address shows while the outcome is open. The status changes
// before the link is asked, so a close that follows reads as a failed sign-in.
void OnlineClient::beginSignIn(const std::string& name, const std::string& password) {
    if (!checkCredentials(name, password)) return;
    name_ = name;
    password_ = password;
    jid_.clear();
    setStatus(Status::signingIn);
    link_.signIn(server_, name + "@" + server_.xmppDomain(), password);
}

void OnlineClient::beginCreate(const std::string& name, const std::string& password) {
    if (!checkCredentials(name, password)) return;
    name_ = name;
    password_ = password;
    jid_.clear();
    setStatus(Status::creatingAccount);
    link_.sendUnsignedIq(
        server_, registration::request(server_.xmppDomain(), name, password, kRegistrationId));
}

// Both keys must be there, or a new guest is made. The generated values pass checkCredentials: the
// name has 6 + 12 = 18 characters of at most 32, the password 32 of at most 128. They are stored
// only once the server has signed the guest in (see remember).
void OnlineClient::signInAsGuest() {
    guest_ = true;
    if (prefs_ && prefs_->hasKey(kGuestNameKey) && prefs_->hasKey(kGuestSecretKey)) {
        beginSignIn(prefs_->getString(kGuestNameKey), prefs_->getString(kGuestSecretKey));
        return;
    }
    beginCreate("guest-" + randomText(12, "0123456789abcdef"),
                randomText(32, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
}

// The status is left alone here; a closed event without a failure turns it to offline.
void OnlineClient::signOut() {
    link_.close();
    password_.clear();
}

void OnlineClient::poll(double now) { link_.poll(now); }

// Events go before the expiry, so an answer in this batch reaches its invitation before that can
// run out.
void OnlineClient::deliver(double now) {
    for (XmppLink::Event& e : link_.takeEvents()) handle(e, now);
    invitations_.expire(now);
}

void OnlineClient::handle(const XmppLink::Event& e, double now) {
    switch (e.kind) {
        case XmppLink::Event::Kind::signedIn:
            jid_ = bareJid(link_.boundJid());
            // A new session after a drop comes without the password, which is long forgotten.
            if (!password_.empty()) remember();
            // Must follow remember(), which stores a guest's password from this field.
            password_.clear();
            // Ready before anyone hears of the sign-in: a seek sent from the status callback
            // must find the referee's address.
            friends_.start(jid_);
            matchmaking_.setReferee("referee." + server_.xmppDomain());
            matchmaking_.wallet().signedInAs(jid_);
            // Silent when a new session follows a drop, as the status is already signedIn;
            // onSession is then the only notice.
            setStatus(Status::signedIn);
            if (onSession) onSession();
            break;
        // A resumed stream is still the same session, so the friends list and the address stand
        // and nothing is started again.
        case XmppLink::Event::Kind::resumed:
            engine::Log::print("online: link resumed as ", link_.boundJid());
            break;
        // Only a status still in progress or signed in is changed. One that already names an
        // outcome, such as nameTaken, survives the close that may follow it.
        case XmppLink::Event::Kind::closed:
            if (status_ == Status::creatingAccount) {
                // A reply moves on to signing in; a close before it is a lost link.
                setStatus(Status::unreachable);
            } else if (status_ == Status::signingIn || status_ == Status::signedIn) {
                switch (e.failure) {
                    case XmppLink::Failure::none:
                        setStatus(Status::offline);
                        break;
                    case XmppLink::Failure::notAuthorized:
                        setStatus(Status::wrongPassword);
                        break;
                    case XmppLink::Failure::unreachable:
                        setStatus(Status::unreachable);
                        break;
                    case XmppLink::Failure::dropped:
                        setStatus(Status::dropped);
                        break;
                }
            }
            friends_.clear();
            break;
        case XmppLink::Event::Kind::stanza:
            handleStanza(e.stanza, now);
            break;
    }
}

// Until the account exists there is no session, so the models are not offered anything and all but
// the registration reply is dropped.
void OnlineClient::handleStanza(const Stanza& stanza, double now) {
    if (status_ == Status::creatingAccount) {
        if (stanza.name == "iq" && stanza.attr("id") == kRegistrationId) registrationReply(stanza);
        return;
    }
    // The first model to take the stanza ends the search; only an iq that none of them took is
    // answered below.
    if (friends_.handle(stanza) || invitations_.handle(stanza, now) || matchmaking_.handle(stanza))
        return;
    if (stanza.name == "iq") answerIq(stanza);
}

void OnlineClient::registrationReply(const Stanza& reply) {
    switch (registration::outcome(reply)) {
        case registration::Outcome::created:
            engine::Log::print("online: account ", name_, " created");
            // Passes the members by reference to a method that assigns them to themselves. That is
            // harmless, but clearing them there before the assignment would lose both.
            beginSignIn(name_, password_);
            break;
        case registration::Outcome::nameTaken:
            setStatus(Status::nameTaken);
            break;
        case registration::Outcome::notAccepted:
            setStatus(Status::badName);
            break;
        case registration::Outcome::refused:
            setStatus(Status::refused);
            break;
    }
}

// XMPP wants a reply to every get or set, with the same id so the asker can match it. Results and
// errors get none, or two sides could answer each other without end.
void OnlineClient::answerIq(const Stanza& iq) {
    const std::string& type = iq.attr("type");
    if (type != "get" && type != "set") return;
    Stanza reply("iq");
    reply.set("to", iq.attr("from")).set("id", iq.attr("id"));
    if (iq.child("ping", "urn:xmpp:ping")) {
        reply.set("type", "result");
    } else {
        reply.set("type", "error");
        reply.add(Stanza("error"))
            .set("type", "cancel")
            .add(Stanza("service-unavailable", "urn:ietf:params:xml:ns:xmpp-stanzas"));
    }
    link_.send(reply);
}

// A guest's name and password go in one batch because signInAsGuest needs both; a named account
// leaves only its name.
void OnlineClient::remember() {
    if (!prefs_ || name_.empty()) return;
    prefs_->batch([&] {
        if (guest_) {
            prefs_->setString(kGuestNameKey, name_);
            prefs_->setString(kGuestSecretKey, password_);
        } else {
            prefs_->setString(kNameKey, name_);
        }
    });
}

// On the server "club", "bob" becomes "bob@club", while "bob@other/phone" becomes "bob@other".
std::string OnlineClient::addressOf(const std::string& name) const {
    if (name.find('@') != std::string::npos) return bareJid(name);
    return name + "@" + server_.xmppDomain();
}

// Repeating the current status calls nobody. The field is set before the callback, so a callback
// that reads status() sees the new value.
void OnlineClient::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    engine::Log::print("online: ", messageKey(status));
    if (onStatus) onStatus(status);
}

// Without a default case the compiler can warn about a new Status that has no key here.
const char* OnlineClient::messageKey(Status status) {
    switch (status) {
        case Status::offline:
            return "OnlineOffline";
        case Status::signingIn:
            return "OnlineSigningIn";
        case Status::creatingAccount:
            return "OnlineCreatingAccount";
        case Status::signedIn:
            return "OnlineSignedIn";
        case Status::wrongPassword:
            return "OnlineWrongPassword";
        case Status::nameTaken:
            return "OnlineNameTaken";
        case Status::badName:
            return "OnlineBadName";
        case Status::badPassword:
            return "OnlineBadPassword";
        case Status::unreachable:
            return "OnlineUnreachable";
        case Status::refused:
            return "OnlineRefused";
        case Status::dropped:
            return "OnlineDropped";
    }
    return "OnlineOffline";
}

}  // namespace online
