#pragma once

#include <functional>
#include <string>

#include "online/Friends.h"
#include "online/Invitations.h"
#include "online/Matchmaking.h"
#include "online/XmppLink.h"

namespace engine {
class PrefsStore;
}

namespace online {

/// The player's side of online play: signing in (an account of their own or a generated
/// guest), the friends list and invitations, over one link to the server.
///
/// The credential kept in the prefs store is never a password the player typed: the network
/// library signs in with SCRAM from the clear password only (it takes no salted one), so a
/// named account keeps just its name ("OnlineName") and asks for the password again, and a
/// guest keeps its generated name and a random password the game made ("OnlineGuestName",
/// "OnlineGuestSecret"), which is of no use anywhere else.
///
/// Nothing runs by itself: `poll` runs the network and queues what arrived; `deliver` hands
/// it to the models on the caller's thread (the game's main thread).
class OnlineClient {
public:
    enum class Status {
        offline,
        signingIn,
        creatingAccount,
        signedIn,
        wrongPassword,
        nameTaken,
        badName,      ///< not a name the server takes (letters, digits, '.', '_', '-')
        badPassword,  ///< too short or too long
        unreachable,
        refused,  ///< the server does not make accounts now
        dropped,  ///< the link was lost and could not be resumed
    };

    static constexpr const char* kNameKey = "OnlineName";
    static constexpr const char* kGuestNameKey = "OnlineGuestName";
    static constexpr const char* kGuestSecretKey = "OnlineGuestSecret";
    static constexpr std::size_t kMinPassword = 6;
    static constexpr std::size_t kMaxPassword = 128;

    /// `prefs` keeps the account and its online coins between runs; none (tests) keeps
    /// nothing.
    OnlineClient(Endpoint server, engine::PrefsStore* prefs,
                 double invitationExpiry = Invitations::kExpirySeconds);

    void signIn(const std::string& name, const std::string& password);
    /// Makes the account on the server, then signs in with it.
    void createAccount(const std::string& name, const std::string& password);
    /// Signs in as the guest kept in the prefs store, or makes a new guest first.
    void signInAsGuest();
    void signOut();

    /// Runs the network (never waits).
    void poll(double now);
    /// Hands what arrived to the friends list, the invitations and the status, and lets
    /// invitations expire.
    void deliver(double now);
    /// One event of the link, as `deliver` hands it on (tests feed the models this way).
    void handle(const XmppLink::Event& event, double now);
    /// Called from `poll` when something arrived while nothing was waiting.
    void setOnArrival(std::function<void()> call) { link_.onArrival = std::move(call); }
    /// Called from `deliver` whenever the status changes.
    std::function<void(Status)> onStatus;
    /// Called from `deliver` each time the server gives this client a new session: the sign-in,
    /// and again after a drop whose stream could not be resumed (the status stays signed in).
    std::function<void()> onSession;

    Status status() const { return status_; }
    /// The text-table key of the line the player sees for `status`.
    static const char* messageKey(Status status);
    /// The bare address signed in as; empty before.
    const std::string& jid() const { return jid_; }
    /// `name` as an address on this server ("name" -> "name@domain"; a full address as is).
    std::string addressOf(const std::string& name) const;
    const Endpoint& server() const { return server_; }

    Friends& friends() { return friends_; }
    Invitations& invitations() { return invitations_; }
    Matchmaking& matchmaking() { return matchmaking_; }
    XmppLink& link() { return link_; }

    /// Whether the server takes `name` as an account name.
    static bool validName(const std::string& name);

private:
    Endpoint server_;
    engine::PrefsStore* prefs_;
    XmppLink link_;
    Friends friends_;
    Invitations invitations_;
    Matchmaking matchmaking_;
    Status status_ = Status::offline;
    std::string name_, password_, jid_;
    bool guest_ = false;

    void beginSignIn(const std::string& name, const std::string& password);
    void beginCreate(const std::string& name, const std::string& password);
    void setStatus(Status status);
    bool checkCredentials(const std::string& name, const std::string& password);
    void handleStanza(const Stanza& stanza, double now);
    void answerIq(const Stanza& iq);
    void registrationReply(const Stanza& reply);
    void remember();
};

}  // namespace online
