#include "referee/Matchmaker.h"

#include <algorithm>

namespace referee {
namespace {

std::string bare(const std::string& jid) { return jid.substr(0, jid.find('/')); }

}  // namespace

std::optional<Pairing> Matchmaker::seek(const std::string& player, int level) {
    auto same = std::find_if(waiting_.begin(), waiting_.end(),
                             [&](const Waiting& w) { return bare(w.player) == bare(player); });
    if (same != waiting_.end()) {
        same->player = player;
        return std::nullopt;
    }
    if (waiting_.empty()) {
        waiting_.push_back({player, level});
        return std::nullopt;
    }
    Waiting first = waiting_.front();
    waiting_.pop_front();
    return Pairing{newId_(), first.player, player, first.level};
}

bool Matchmaker::cancel(const std::string& player) {
    return std::erase_if(waiting_, [&](const Waiting& w) { return w.player == player; }) > 0;
}

}  // namespace referee
