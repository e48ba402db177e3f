#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace referee {

/// Two players put together for a match.
struct Pairing {
    std::string id;      ///< the match id, also the room's node
    std::string first;   ///< full JID of the side that waited longest; it breaks
    std::string second;  ///< full JID of the side that came later
    int level = 1;       ///< the level the first side asked for
    int stake = 0;       ///< coins each side puts up
};

/// "Play someone": players wait in arrival order and are paired two by two, the one that waited
/// longest for the same stake with the newcomer. A player is one account (its bare JID): a
/// second seek from it, from any device, for the same stake only moves the waiting to that
/// device; for another stake it takes the place of the first.
class Matchmaker {
public:
    /// `newId` makes a fresh match id for every pairing.
    explicit Matchmaker(std::function<std::string()> newId) : newId_(std::move(newId)) {}

    /// Adds `player` (a full JID) to the queue; a pairing when someone else was waiting.
    std::optional<Pairing> seek(const std::string& player, int level, int stake);
    /// Takes the player (full JID) out of the queue; false when it was not waiting there.
    bool cancel(const std::string& player);
    std::size_t waitingCount() const { return waiting_.size(); }

private:
    struct Waiting {
        std::string player;
        int level;
        int stake;
    };
    std::function<std::string()> newId_;
    std::deque<Waiting> waiting_;
};

}  // namespace referee
