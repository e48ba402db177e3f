#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace referee {

/// A result the referee has decided and is about to record.
struct Decision {
    std::string matchId;
    std::string winner;  ///< bare JID, "" for none
    std::string rule;    ///< referee_protocol::kRule*
};

/// The open matches and what their two sides reported, and the referee's rule for a result:
/// the same winner from both is "agreed"; different winners leave none ("disputed"); one report
/// with no answer from the other side within the wait stands ("unanswered"). A match leaves the
/// book once decided, so each is decided once.
class ResultBook {
public:
    using Clock = std::chrono::steady_clock;
    explicit ResultBook(Clock::duration wait) : wait_(wait) {}

    /// Opens a match between two bare JIDs; a known id is left as it was.
    void open(const std::string& matchId, const std::string& first, const std::string& second);
    bool isOpen(const std::string& matchId) const { return open_.count(matchId) != 0; }
    /// Takes `reporter`'s (bare JID) report of `winner`. Returns the decision when this report
    /// settles the match. A reporter that is not one of the two players, a winner that is not
    /// one of them or "", and a side's second report are refused, with the reason in `refusal`.
    std::optional<Decision> report(const std::string& matchId, const std::string& reporter,
                                   const std::string& winner, Clock::time_point now,
                                   std::string& refusal);
    /// The matches whose single report has waited out the wait by `now`.
    std::vector<Decision> expire(Clock::time_point now);

private:
    struct Open {
        std::string players[2];
        std::optional<std::string> reports[2];
        Clock::time_point firstReportAt;
    };
    Clock::duration wait_;
    std::map<std::string, Open> open_;
};

}  // namespace referee
