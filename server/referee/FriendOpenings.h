#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "referee/Matchmaker.h"

namespace referee {

/// Matches between friends who agreed an invitation: each side asks for the other by name,
/// and the second ask within the wait makes the pairing, the first asker breaking. A player is
/// one account (its bare JID) with at most one ask waiting; a new ask replaces it.
class FriendOpenings {
public:
    using Clock = std::chrono::steady_clock;

    /// One side's ask, as it waits.
    struct Ask {
        std::string player;    ///< full JID of the asking device
        std::string opponent;  ///< bare JID of the friend asked for
        int stake = 0;
        int level = 1;
        Clock::time_point at;
    };
    /// What an ask came to: a pairing, or the friend's waiting ask named other terms (both
    /// asks are then dropped and `disagreeing` is the friend's), or neither (it waits).
    struct Outcome {
        std::optional<Pairing> pairing;
        std::optional<Ask> disagreeing;
    };

    FriendOpenings(std::function<std::string()> newId, Clock::duration wait)
        : newId_(std::move(newId)), wait_(wait) {}

    Outcome ask(const Ask& ask);
    /// Drops the ask of this device (full JID); false when it had none.
    bool cancel(const std::string& player);
    /// The asks nobody answered within the wait by `now`, dropped.
    std::vector<Ask> expire(Clock::time_point now);

private:
    std::function<std::string()> newId_;
    Clock::duration wait_;
    std::map<std::string, Ask> asks_;  ///< by the asker's bare JID
};

}  // namespace referee
