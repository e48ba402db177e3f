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

/// The open matches, what their two sides reported and whether they are there, and the
/// referee's rule for a result: the same winner from both is "agreed"; different winners leave
/// none ("disputed"); one report with no answer from the other side within the wait stands
/// ("unanswered"). Before anyone has reported, a side away for the absence bound loses to the
/// side that stayed, or both lose nothing when both are away ("forfeit"); once a side has
/// reported, its report rules, so leaving after the end costs nothing. A match leaves the book
/// once decided, so each is decided once.
class ResultBook {
public:
    using Clock = std::chrono::steady_clock;
    ResultBook(Clock::duration wait, Clock::duration absence) : wait_(wait), absence_(absence) {}

    /// Opens a match between two bare JIDs; a known id is left as it was.
    void open(const std::string& matchId, const std::string& first, const std::string& second);
    bool isOpen(const std::string& matchId) const { return open_.count(matchId) != 0; }
    /// Takes `reporter`'s (bare JID) report of `winner`. Returns the decision when this report
    /// settles the match. A reporter that is not one of the two players, a winner that is not
    /// one of them or "", and a side's second report are refused, with the reason in `refusal`.
    std::optional<Decision> report(const std::string& matchId, const std::string& reporter,
                                   const std::string& winner, Clock::time_point now,
                                   std::string& refusal);
    /// `player` (bare JID) has no device left signed in since `now`; an away player stays
    /// away from the time it first went.
    void away(const std::string& player, Clock::time_point now);
    /// `player` (bare JID) is signed in again.
    void back(const std::string& player);
    /// The matches whose single report has waited out the wait by `now`, and those a side
    /// has forfeited by being away for the absence bound.
    std::vector<Decision> expire(Clock::time_point now);

private:
    struct Open {
        std::string players[2];
        std::optional<std::string> reports[2];
        Clock::time_point firstReportAt;
        std::optional<Clock::time_point> awaySince[2];
    };
    std::optional<Decision> forfeit(const std::string& matchId, const Open& match,
                                    Clock::time_point now) const;

    Clock::duration wait_;
    Clock::duration absence_;
    std::map<std::string, Open> open_;
};

}  // namespace referee
