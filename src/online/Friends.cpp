/*
 * Turns roster and presence stanzas into a friends list and a list of open requests, and turns the
 * player's choices into stanzas. The caller runs start once signed in and then feeds incoming
 * stanzas to handle, which passes them on to rosterItem or presence. Who is in the friends list
 * follows the roster alone: add and remove only send, and the list changes when the server's
 * roster item comes back. Changes to either list raise the revision counter.
 */
#include "online/Friends.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace online {

namespace {
constexpr const char* kRoster = "jabber:iq:roster";
}

Friends::Friends(Send send) : send_(std::move(send)) {}

// Has to run before stanzas are handled, because handle and presence compare senders with the
// address stored here.
void Friends::start(const std::string& ownJid) {
    ownJid_ = bareJid(ownJid);
    // Presence first: the server takes a stream's stanzas in order, so once the roster comes
    // back this player is available and messages to the bare address reach it.
    announce();
    Stanza iq("iq");
    iq.set("type", "get").set("id", "roster1");
    iq.add(Stanza("query", kRoster));
    send_(iq);
}

bool Friends::handle(const Stanza& stanza) {
    if (stanza.name == "iq") {
        const Stanza* query = stanza.child("query", kRoster);
        if (!query) return false;
        // A roster push comes from our own account only; anyone else is not the server.
        const std::string& from = stanza.attr("from");
        if (!from.empty() && bareJid(from) != ownJid_) {
            engine::Log::print("online: roster change from ", from, " ignored");
            return true;
        }
        const std::string& type = stanza.attr("type");
        // Only the answer to the full request replaces the list; a push carries single changes and
        // is merged. Clearing also puts each friend back to offline until their presence comes in
        // again.
        if (type == "result" && stanza.attr("id") == "roster1") friends_.clear();
        if (type == "result" || type == "set")
            for (const Stanza& item : query->children)
                if (item.name == "item") rosterItem(item);
        // The acknowledgement repeats the push's id so the server can tell which push it answers.
        if (type == "set") {
            Stanza reply("iq");
            reply.set("type", "result").set("id", stanza.attr("id"));
            send_(reply);
        }
        // Raised even when the roster is empty, because the caller takes the first change after
        // start as the sign that the roster has come.
        ++revision_;
        return true;
    }
    if (stanza.name == "presence") {
        presence(stanza);
        return true;
    }
    return false;
}

void Friends::rosterItem(const Stanza& item) {
    const std::string jid = bareJid(item.attr("jid"));
    if (jid.empty()) return;
    // A friend is someone this side hears from, or has asked to; anything else (a request
    // declined, a friendship ended) leaves the list.
    const std::string& subscription = item.attr("subscription");
    const bool hears = subscription == "both" || subscription == "to";
    const bool asked = item.attr("ask") == "subscribe";
    // Subscription "none" with ask "subscribe" stays as a friend awaiting an answer; "from"
    // without an ask, or "remove", takes the entry out.
    if (!hears && !asked) {
        std::erase_if(friends_, [&](const Friend& f) { return f.jid == jid; });
        return;
    }
    // A known friend is updated in place, so a roster push does not reset the presence already
    // learnt.
    Friend* f = findMutable(jid);
    if (!f) f = &friends_.emplace_back(Friend{jid});
    f->awaitingAnswer = !hears;
    if (hears) dropRequest(jid);
}

void Friends::presence(const Stanza& stanza) {
    const std::string from = bareJid(stanza.attr("from"));
    if (from.empty() || from == ownJid_) return;
    const std::string& type = stanza.attr("type");
    Friend* f = findMutable(from);
    if (type == "subscribe") {
        // They answer a request of ours by asking back: that is the friendship made.
        if (f) {
            sendPresence(from, "subscribed");
        } else if (std::find(requests_.begin(), requests_.end(), from) == requests_.end()) {
            requests_.push_back(from);
        }
    } else if (type == "unsubscribed" || type == "unsubscribe") {
        // Neither type takes anyone off the friends list; the roster item does that. An
        // unsubscribe also withdraws a request still waiting here.
        if (type == "unsubscribe") dropRequest(from);
    } else if (type == "unavailable") {
        if (f) f->presence = Presence::offline;
    } else if (type.empty()) {
        if (f)
            f->presence =
                stanza.child("playing", kPresenceNamespace) ? Presence::inMatch : Presence::online;
    } else {
        // Other types change nothing, so they must not raise the revision.
        return;
    }
    ++revision_;
}

// Adds no entry here; the friend shows up when the roster item with the pending ask arrives.
void Friends::add(const std::string& jid) {
    const std::string bare = bareJid(jid);
    if (bare.empty() || bare == ownJid_) return;
    sendPresence(bare, "subscribe");
}

void Friends::accept(const std::string& jid) {
    const std::string bare = bareJid(jid);
    sendPresence(bare, "subscribed");
    const Friend* f = find(bare);
    // Asks back unless this side already hears from them, which makes the subscription mutual.
    if (!f || f->awaitingAnswer) sendPresence(bare, "subscribe");
    dropRequest(bare);
    ++revision_;
}

void Friends::decline(const std::string& jid) {
    const std::string bare = bareJid(jid);
    sendPresence(bare, "unsubscribed");
    dropRequest(bare);
    ++revision_;
}

// Erases nothing itself: the server's push with subscription "remove" leads rosterItem to do it.
void Friends::remove(const std::string& jid) {
    Stanza iq("iq");
    iq.set("type", "set").set("id", "unfriend-" + bareJid(jid));
    iq.add(Stanza("query", kRoster))
        .add(Stanza("item"))
        .set("jid", bareJid(jid))
        .set("subscription", "remove");
    send_(iq);
}

void Friends::setInMatch(bool inMatch) {
    if (inMatch_ == inMatch) return;
    // Kept when the link closes, so the next start announces the same state again.
    inMatch_ = inMatch;
    announce();
}

// Friends and requests stay listed; only the presences are lost with the link.
void Friends::clear() {
    for (Friend& f : friends_) f.presence = Presence::offline;
    ++revision_;
}

const Friends::Friend* Friends::find(const std::string& jid) const {
    for (const Friend& f : friends_)
        if (f.jid == jid) return &f;
    return nullptr;
}

Friends::Friend* Friends::findMutable(const std::string& jid) {
    // The pointer is good only until friends_ gains or loses an entry.
    return const_cast<Friend*>(find(jid));
}

void Friends::sendPresence(const std::string& to, const char* type) {
    Stanza p("presence");
    p.set("to", to).set("type", type);
    send_(p);
}

void Friends::dropRequest(const std::string& jid) { std::erase(requests_, jid); }

void Friends::announce() {
    // With no "to" address the server passes the presence on to all who subscribe to this player.
    Stanza p("presence");
    if (inMatch_) p.add(Stanza("playing", kPresenceNamespace));
    send_(p);
}

}  // namespace online
