/*
 * Settles open matches in memory from the two sides' reports, their absences and the passing of
 * time. A second report settles a match at once, inside report; whatever depends on time waits
 * until expire is called, which tries a forfeit first and then a lone report. Settling erases the
 * entry, so a later report on that match is refused as not open. The current time comes from the
 * caller, and the clock is not read here.
 */
#include "referee/ResultBook.h"

#include "online/RefereeProtocol.h"

namespace referee {

namespace protocol = online::referee_protocol;

void ResultBook::open(const std::string& matchId, const std::string& first,
                      const std::string& second) {
    // Both sides start as present: an absence that began before the match was opened counts only
    // from the next call to away.
    open_.try_emplace(matchId, Open{{first, second}, {}, {}, {}});
}

std::optional<Decision> ResultBook::report(const std::string& matchId, const std::string& reporter,
                                           const std::string& winner, Clock::time_point now,
                                           std::string& refusal) {
    auto found = open_.find(matchId);
    if (found == open_.end()) {
        refusal = "no open match " + matchId;
        return std::nullopt;
    }
    Open& match = found->second;
    int side = reporter == match.players[0] ? 0 : reporter == match.players[1] ? 1 : -1;
    if (side < 0) {
        refusal = reporter + " is not a player of match " + matchId;
        return std::nullopt;
    }
    if (!winner.empty() && winner != match.players[0] && winner != match.players[1]) {
        refusal = "winner " + winner + " is not a player of match " + matchId;
        return std::nullopt;
    }
    if (match.reports[side]) {
        refusal = reporter + " already reported match " + matchId;
        return std::nullopt;
    }
    match.reports[side] = winner;
    const auto& other = match.reports[1 - side];
    if (!other) {
        // Expire reads this time only when a report exists, so it needs no value before then.
        match.firstReportAt = now;
        return std::nullopt;
    }
    // Two empty winners also agree, giving no winner under the agreed rule. The decision is built
    // before the erase because match and other point into the erased entry.
    Decision decision = *other == winner ? Decision{matchId, winner, protocol::kRuleAgreed}
                                         : Decision{matchId, "", protocol::kRuleDisputed};
    open_.erase(found);
    return decision;
}

void ResultBook::away(const std::string& player, Clock::time_point now) {
    for (auto& [id, match] : open_)
        for (int side : {0, 1})
            if (match.players[side] == player && !match.awaySince[side])
                match.awaySince[side] = now;
}

void ResultBook::back(const std::string& player) {
    for (auto& [id, match] : open_)
        for (int side : {0, 1})
            if (match.players[side] == player) match.awaySince[side].reset();
}

std::optional<Decision> ResultBook::forfeit(const std::string& matchId, const Open& match,
                                            Clock::time_point now) const {
    if (match.reports[0] || match.reports[1]) return std::nullopt;
    bool gone[2];
    for (int side : {0, 1})
        gone[side] = match.awaySince[side] && now - *match.awaySince[side] >= absence_;
    if (!gone[0] && !gone[1]) return std::nullopt;
    // The other side may be away too, only not as long: then neither stayed to win.
    std::string winner;
    // At least one side is gone here, so at most one name is taken. With a bound of 30 s, sides
    // away since 0 s and 20 s give no winner at 30 s.
    for (int side : {0, 1})
        if (!match.awaySince[side]) winner = match.players[side];
    return Decision{matchId, winner, protocol::kRuleForfeit};
}

std::vector<Decision> ResultBook::expire(Clock::time_point now) {
    std::vector<Decision> decided;
    for (auto it = open_.begin(); it != open_.end();) {
        const Open& match = it->second;
        const auto& single = match.reports[0] ? match.reports[0] : match.reports[1];
        // A forfeit needs both reports empty and the next branch needs one, so they cannot compete
        // for a match.
        auto lost = forfeit(it->first, match, now);
        if (lost) {
            decided.push_back(*lost);
            it = open_.erase(it);
        } else if (single && !(match.reports[0] && match.reports[1]) &&
                   now - match.firstReportAt >= wait_) {
            decided.push_back({it->first, *single, protocol::kRuleUnanswered});
            it = open_.erase(it);
        } else {
            ++it;
        }
    }
    return decided;
}

}  // namespace referee
