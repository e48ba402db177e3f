/*
 * Pairs two friends once each has asked for the other. An ask looks under the friend's bare JID
 * for a waiting ask that names the asker back; if there is none, it waits under its own. expire
 * has to be called regularly, as ask does not check the age of what it finds.
 */
#include "referee/FriendOpenings.h"

namespace referee {
namespace {

std::string bare(const std::string& jid) { return jid.substr(0, jid.find('/')); }

}  // namespace

FriendOpenings::Outcome FriendOpenings::ask(const Ask& ask) {
    std::string asker = bare(ask.player);
    auto friendAsk = asks_.find(ask.opponent);
    if (friendAsk == asks_.end() || friendAsk->second.opponent != asker) {
        asks_.insert_or_assign(asker, ask);
        return {};
    }
    Ask first = friendAsk->second;
    asks_.erase(friendAsk);
    // The asker may have an older ask waiting for someone else.
    asks_.erase(asker);
    if (first.stake != ask.stake || first.level != ask.level) return {std::nullopt, first};
    return {Pairing{newId_(), first.player, ask.player, first.level, first.stake}, std::nullopt};
}

bool FriendOpenings::cancel(const std::string& player) {
    // Compares full JIDs, so another device of the account cannot cancel it.
    return std::erase_if(asks_, [&](const auto& entry) { return entry.second.player == player; }) >
           0;
}

std::vector<FriendOpenings::Ask> FriendOpenings::expire(Clock::time_point now) {
    std::vector<Ask> expired;
    for (auto it = asks_.begin(); it != asks_.end();) {
        if (now - it->second.at >= wait_) {
            expired.push_back(it->second);
            it = asks_.erase(it);
        } else {
            ++it;
        }
    }
    return expired;
}

}  // namespace referee
