#pragma once

#include <functional>
#include <string>
#include <vector>

#include "online/Stanza.h"

namespace online {

/// The player's friends: the server's roster with presence subscriptions
/// (RFC 6121) as a list with each friend's presence, and the requests of people
/// who want to be friends. A friendship is a mutual subscription: adding asks the other side,
/// accepting a request also asks back, and an answer to a request this side made is accepted
/// at once. The model sends through `send` and learns only from the stanzas it is handed, so
/// it works the same with or without a network.
class Friends {
public:
    enum class Presence { offline, online, inMatch };
    struct Friend {
        std::string jid;  ///< bare address
        Presence presence = Presence::offline;
        bool awaitingAnswer = false;  ///< asked, not yet accepted by them
    };
    using Send = std::function<void(Stanza)>;

    /// The namespace of the element in this player's presence that says a match is on.
    static constexpr const char* kPresenceNamespace = "urn:cushion:presence:0";

    explicit Friends(Send send);

    /// After signing in: tells the friends this player is here and asks for the roster; the
    /// roster's arrival (a `revision` change) means the server has the presence.
    void start(const std::string& ownJid);
    /// Takes the stanza if it is about friends (roster, subscriptions, presence); false if not.
    bool handle(const Stanza& stanza);

    void add(const std::string& jid);
    void accept(const std::string& jid);
    void decline(const std::string& jid);
    void remove(const std::string& jid);
    /// Tells the friends this player is in a match, or back in the menu.
    void setInMatch(bool inMatch);
    /// Everything goes offline (the link closed).
    void clear();

    const std::vector<Friend>& list() const { return friends_; }
    const Friend* find(const std::string& jid) const;
    /// Addresses that asked to be friends, oldest first.
    const std::vector<std::string>& requests() const { return requests_; }
    /// Grows on every change, so a panel redraws only when something changed.
    int revision() const { return revision_; }

private:
    Send send_;
    std::string ownJid_;
    std::vector<Friend> friends_;
    std::vector<std::string> requests_;
    int revision_ = 0;
    bool inMatch_ = false;

    Friend* findMutable(const std::string& jid);
    void rosterItem(const Stanza& item);
    void presence(const Stanza& stanza);
    void sendPresence(const std::string& to, const char* type);
    void dropRequest(const std::string& jid);
    void announce();
};

}  // namespace online
