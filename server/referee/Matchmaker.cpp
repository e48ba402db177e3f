/*
 * Keeps the queue of waiting players and pairs a newcomer at once with anyone waiting for the same
 * stake. For that reason at most one player waits per stake, and the level plays no part in the
 * choice.
 */
#include "referee/Matchmaker.h"

#include <algorithm>

namespace referee {
namespace {

std::string bare(const std::string& jid) { return jid.substr(0, jid.find('/')); }

}  // namespace

std::optional<Pairing> Matchmaker::seek(const std::string& player, int level, int stake) {
    auto same = std::find_if(waiting_.begin(), waiting_.end(),
                             [&](const Waiting& w) { return bare(w.player) == bare(player); });
    if (same != waiting_.end() && same->stake == stake) {
        // The place in the queue and the level first asked for are kept.
        same->player = player;
        return std::nullopt;
    }
    if (same != waiting_.end()) waiting_.erase(same);
    auto opponent = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&](const Waiting& w) { return w.stake == stake; });
    if (opponent == waiting_.end()) {
        waiting_.push_back({player, level, stake});
        return std::nullopt;
    }
    // Copied because erasing invalidates the iterator.
    Waiting first = *opponent;
    waiting_.erase(opponent);
    return Pairing{newId_(), first.player, player, first.level, stake};
}

bool Matchmaker::cancel(const std::string& player) {
    return std::erase_if(waiting_, [&](const Waiting& w) { return w.player == player; }) > 0;
}

}  // namespace referee
