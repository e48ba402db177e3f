/*
 * Runs the exchange of invite, accept, confirm, decline and expired messages between two players.
 * An invitation sits in pending_ on both sides: invite adds the outgoing one, and handle adds the
 * incoming one at the other end. Accepting only marks it as answered; the inviter's handle then
 * checks its own clock and sends confirm or expired. Every ending goes through finish, which moves
 * the entry from pending_ to answers_ for takeAnswers to hand out. The caller supplies the time
 * and has to call expire regularly, as nothing here runs by itself.
 */
#include "online/Invitations.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <random>

#include "engine/core/Log.h"

namespace online {

namespace {

/// An id nobody else can guess, so a third party cannot answer for a friend.
std::string randomId() {
    static std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string id;
    // Four words of eight hex digits make 32 characters, lowest digit first: the word 0x12 is
    // written as 21000000.
    for (int i = 0; i < 4; ++i) {
        const unsigned word = device();
        for (int k = 0; k < 8; ++k) id += hex[(word >> (4 * k)) & 0xF];
    }
    return id;
}

/// Ids are short words of our own making; anything else is not ours.
bool plausibleId(const std::string& id) {
    // The cast matters because isalnum is undefined for negative char values, which bytes from
    // outside may give.
    return !id.empty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum((unsigned char)c); });
}

/// The level an invitation names; 0 when it names none or one out of range.
int levelOf(const Stanza& invite) {
    const std::string& text = invite.attr("level");
    int level = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), level);
    // The whole text has to be the number: "12" gives 12, while "12a" stops at the letter and
    // gives 0. An empty text also gives 0, but without a log line.
    if (failure != std::errc() || end != text.data() + text.size() || level < 1 ||
        level > Invitations::kMaxLevel) {
        if (!text.empty()) engine::Log::print("online: invitation level \"", text, "\" ignored");
        return 0;
    }
    return level;
}

bool knownStake(int stake) {
    const auto& stakes = referee_protocol::kStakes;
    return std::find(stakes.begin(), stakes.end(), stake) != stakes.end();
}

/// The stake an invitation names: the lowest when it names none, nothing when it names one
/// that is not a stake.
std::optional<int> stakeOf(const Stanza& invite) {
    const std::string& text = invite.attr("stake");
    if (text.empty()) return referee_protocol::kStakes.front();
    int stake = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), stake);
    if (failure != std::errc() || end != text.data() + text.size() || !knownStake(stake))
        return std::nullopt;
    return stake;
}

}  // namespace

Invitations::Invitations(Send send, double expiry) : send_(std::move(send)), expiry_(expiry) {}

std::string Invitations::invite(const std::string& friendJid, double now, int level, int stake) {
    const std::string id = randomId();
    // A level of 5000 is sent as 1000 and -3 as 0; the other side would read a number out of range
    // as no level at all.
    level = std::clamp(level, 0, kMaxLevel);
    if (!knownStake(stake)) {
        engine::Log::print("online: ", stake, " is not a stake; inviting for ",
                           referee_protocol::kStakes.front());
        stake = referee_protocol::kStakes.front();
    }
    // Time runs from here, and remind does not extend it.
    pending_.push_back({id, bareJid(friendJid), true, false, now + expiry_, level, stake});
    reply(bareJid(friendJid), "invite", id, level, stake);
    ++revision_;
    return id;
}

// The same id goes out again, so a peer that already has the invitation drops the copy, and one
// that missed it adds it with a full expiry of its own.
void Invitations::remind(const std::string& id) {
    for (const Invitation& i : pending_)
        if (i.id == id && i.outgoing) return reply(i.peer, "invite", id, i.level, i.stake);
}

void Invitations::accept(const std::string& id) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Invitation& i) { return i.id == id && !i.outgoing; });
    // An invitation already accepted is refused here, so the accept message goes out once.
    if (it == pending_.end() || it->answered) {
        engine::Log::print("online: no open invitation ", id, " to accept");
        return;
    }
    // Nothing is agreed yet: the entry stays pending until the inviter's confirm or expired, or
    // until its time is up.
    it->answered = true;
    reply(it->peer, "accept", id);
    ++revision_;
}

// Settles the invitation at once on this side; unlike accept it waits for no confirmation.
void Invitations::decline(const std::string& id) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Invitation& i) { return i.id == id && !i.outgoing; });
    if (it == pending_.end()) {
        engine::Log::print("online: no open invitation ", id, " to decline");
        return;
    }
    reply(it->peer, "decline", id);
    finish(id, Outcome::declined);
}

bool Invitations::handle(const Stanza& stanza, double now) {
    if (stanza.name != "message") return false;
    const Stanza* body = nullptr;
    for (const Stanza& c : stanza.children)
        if (c.attr("xmlns") == kNamespace) body = &c;
    if (!body) return false;
    // The bare address is what pending_ holds, so an answer matches whichever device of the friend
    // sends it.
    const std::string peer = bareJid(stanza.attr("from"));
    const std::string& id = body->attr("id");
    if (peer.empty() || !plausibleId(id)) {
        engine::Log::print("online: invitation message without a sender or a good id ignored");
        return true;
    }
    // Both id and sender must match, so an answer from anyone but the invited friend finds nothing
    // open.
    Invitation* open = find(id, peer);
    const std::string& what = body->name;
    if (what == "invite") {
        if (open) return true;  // the same invitation again
        const std::optional<int> stake = stakeOf(*body);
        if (!stake) {
            engine::Log::print("online: invitation ", id, " from ", peer, " for the stake \"",
                               body->attr("stake"), "\", which is none of ours; ignored");
            return true;
        }
        // A bad level only becomes 0 and the invitation stands, whereas a bad stake has already
        // refused it above. The expiry counts from arrival, on this device's clock.
        pending_.push_back({id, peer, false, false, now + expiry_, levelOf(*body), *stake});
        ++revision_;
    } else if (what == "accept" && open && open->outgoing) {
        // The deadline itself is too late: invited at 100 with an expiry of 30, an accept at 129.9
        // is confirmed and one at 130 is answered as expired.
        if (now >= open->expiresAt) {
            reply(peer, "expired", id);
            finish(id, Outcome::expired);
        } else {
            // Sent before finish, whose callback may start the match, so the confirm leaves ahead
            // of anything the match sends. After finish the open pointer is no longer valid.
            reply(peer, "confirm", id);
            finish(id, Outcome::accepted);
        }
    } else if (what == "decline" && open && open->outgoing) {
        finish(id, Outcome::declined);
    } else if (what == "confirm" && open && !open->outgoing && open->answered) {
        finish(id, Outcome::accepted);
    } else if (what == "expired" && open && !open->outgoing) {
        finish(id, Outcome::expired);
    } else {
        engine::Log::print("online: invitation answer \"", what, "\" for no open invitation ", id,
                           " from ", peer, " ignored");
    }
    return true;
}

void Invitations::expire(double now) {
    // Ids are gathered first because finish erases from pending_, which would break a loop running
    // over it.
    std::vector<std::string> due;
    for (const Invitation& i : pending_)
        if (now >= i.expiresAt) due.push_back(i.id);
    for (const std::string& id : due) finish(id, Outcome::expired);
}

std::vector<Invitations::Answer> Invitations::takeAnswers() {
    std::vector<Answer> taken;
    // The swap leaves answers_ empty, so each ending is handed out once.
    taken.swap(answers_);
    return taken;
}

// The pointer is good only until pending_ changes.
Invitations::Invitation* Invitations::find(const std::string& id, const std::string& peer) {
    for (Invitation& i : pending_)
        if (i.id == id && i.peer == peer) return &i;
    return nullptr;
}

void Invitations::reply(const std::string& peer, const char* what, const std::string& id, int level,
                        int stake) {
    // Headline messages are never kept for later: an invitation means nothing once its
    // half-minute is over.
    Stanza message("message");
    message.set("to", peer).set("type", "headline");
    Stanza& body = message.add(Stanza(what, kNamespace)).set("id", id);
    // Zero leaves the attribute out, so accept, decline, confirm and expired carry only the id.
    if (level > 0) body.set("level", std::to_string(level));
    if (stake > 0) body.set("stake", std::to_string(stake));
    send_(message);
}

void Invitations::finish(const std::string& id, Outcome outcome) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Invitation& i) { return i.id == id; });
    // An invitation already finished is gone from the list, so a second call does nothing and
    // onAgreed cannot fire twice for it.
    if (it == pending_.end()) return;
    // Copied before the erase, which destroys the entry the iterator points to.
    const Answer answer{it->id, it->peer, it->outgoing, outcome, it->level, it->stake};
    pending_.erase(it);
    answers_.push_back(answer);
    ++revision_;
    // Called last, when the lists and the revision are settled, so the callback may use this
    // object again.
    if (outcome == Outcome::accepted && onAgreed) onAgreed(answer);
}

}  // namespace online
