/*
 * Asks a referee account for matches and turns its answers into state changes, wallet updates and
 * callbacks. Requests go out as one payload inside a message, and nothing waits for a reply:
 * `handle` takes the answers as they arrive, checking their fields before the state or the wallet
 * changes. A search moves from idle to asking, then to waiting once queued, and back to idle on a
 * match, a refusal or a cancel. The coin balance is set only from what the referee says, so asking
 * for a staked match takes nothing from the wallet here.
 */
#include "online/Matchmaking.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/core/Log.h"
#include "online/RefereeProtocol.h"

namespace online {

namespace protocol = referee_protocol;

namespace {

// Upper-case digits fail, so an id has one spelling and can be compared as plain text.
bool hexId(const std::string& id) {
    return id.size() == protocol::kMatchIdLength && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A whole decimal number in [low, high], nothing else.
std::optional<long long> numberField(const std::string& field, long long low, long long high) {
    long long value = 0;
    const auto [end, failure] = std::from_chars(field.data(), field.data() + field.size(), value);
    // Parsing must use up the whole field: "12x" stops at the x, while "+5" and " 5" fail on their
    // first character. A number too long for 64 bits comes back as a failure, not a wrapped value.
    if (field.empty() || failure != std::errc() || end != field.data() + field.size() ||
        value < low || value > high)
        return std::nullopt;
    return value;
}

// The last entry of `kStakes` serves as the upper bound, so the table has to end with its largest
// stake. `handle` runs `std::stoi` on the same text afterwards, which would throw on a field that
// had not passed here.
bool stakeField(const std::string& field) {
    auto stake = numberField(field, 1, protocol::kStakes.back());
    return stake && std::find(protocol::kStakes.begin(), protocol::kStakes.end(), *stake) !=
                        protocol::kStakes.end();
}

// A balance fits a 64-bit count; a negative one is nobody's.
constexpr long long kMaxCoins = 1LL << 62;

// Takes a bare address only: a slash would mean a resource, and such an address would never equal
// a `bareJid` result.
bool jidField(const std::string& jid) {
    return !jid.empty() && jid.size() <= protocol::kMaxJidLength &&
           jid.find('@') != std::string::npos && jid.find('/') == std::string::npos;
}

}  // namespace

Matchmaking::Matchmaking(Send send, engine::PrefsStore* prefs)
    : send_(std::move(send)), wallet_(prefs) {}

void Matchmaking::announce() {
    Stanza presence("presence");
    presence.set("to", referee_);
    send_(presence);
}

// The presence goes out ahead of the request. A level outside the range is pulled to its nearest
// end (0 is sent as 1), but the stake is sent as given.
void Matchmaking::seek(int level, int stake) {
    announce();
    Stanza seek(protocol::kSeek, protocol::kNamespace);
    seek.set(protocol::kLevel, std::to_string(std::clamp(level, 1, protocol::kMaxLevel)));
    seek.set(protocol::kStake, std::to_string(stake));
    ask(seek, stake);
}

void Matchmaking::open(const std::string& friendJid, int stake, int level) {
    announce();
    Stanza open(protocol::kOpen, protocol::kNamespace);
    open.set(protocol::kOpponent, bareJid(friendJid))
        .set(protocol::kStake, std::to_string(stake))
        .set(protocol::kLevel, std::to_string(std::clamp(level, 1, protocol::kMaxLevel)));
    ask(open, stake);
}

void Matchmaking::ask(Stanza request, int stake) {
    sendPayload(std::move(request));
    stake_ = stake;
    refusal_.reset();
    // Counted here as well as in `setState`, which does nothing when the state is already asking.
    // From idle an ask therefore adds two, and a repeated ask adds one.
    ++revision_;
    setState(State::asking);
}

void Matchmaking::setState(State state) {
    if (state == state_) return;
    state_ = state;
    ++revision_;
}

void Matchmaking::askBalance() { sendPayload(Stanza(protocol::kBalance, protocol::kNamespace)); }

// Goes idle at once, without waiting for the referee; its later confirmation then finds nothing to
// change.
void Matchmaking::cancel() {
    if (state_ == State::idle) return;
    sendPayload(Stanza(protocol::kCancel, protocol::kNamespace));
    setState(State::idle);
}

void Matchmaking::report(const std::string& matchId, const std::string& winnerJid, int shots) {
    Stanza result(protocol::kResult, protocol::kNamespace);
    result.set(protocol::kMatchId, matchId)
        .set(protocol::kWinner, bareJid(winnerJid))
        .set(protocol::kShots, std::to_string(std::clamp(shots, 0, protocol::kMaxShots)));
    sendPayload(result);
}

// True means the stanza is used up, even when it was logged and dropped; false leaves it to the
// caller. `matchMessages` gets the first look at each message.
bool Matchmaking::handle(const Stanza& stanza) {
    if (stanza.name != "message") return false;
    if (matchMessages && matchMessages(stanza)) return true;
    const Stanza* payload = nullptr;
    // With several payloads in the referee's namespace, the last one counts.
    for (const Stanza& c : stanza.children)
        if (c.attr("xmlns") == protocol::kNamespace) payload = &c;
    if (!payload) return false;
    // The resource is cut off before comparing, so any session of the referee is heard. With no
    // referee set, no sender passes.
    if (referee_.empty() || bareJid(stanza.attr("from")) != referee_) {
        engine::Log::print("online: referee message from ", stanza.attr("from"), " ignored");
        return true;
    }
    if (payload->name == protocol::kQueued) {
        // Counts only while asking, so a late answer after `cancel` can't put the search back to
        // waiting.
        if (state_ == State::asking) setState(State::waiting);
    } else if (payload->name == protocol::kCancelled) {
        setState(State::idle);
    } else if (payload->name == protocol::kMatch) {
        Match m{payload->attr(protocol::kId), payload->attr(protocol::kRoom),
                payload->attr(protocol::kOpponent), payload->attr(protocol::kBreaker)};
        auto level = numberField(payload->attr(protocol::kLevel), 1, protocol::kMaxLevel);
        auto coins = numberField(payload->attr(protocol::kCoins), 0, kMaxCoins);
        auto opponentCoins = numberField(payload->attr(protocol::kOpponentCoins), 0, kMaxCoins);
        if (!hexId(m.id) || !jidField(m.room) || !jidField(m.opponent) || !jidField(m.breaker) ||
            !level || !stakeField(payload->attr(protocol::kStake)) || !coins || !opponentCoins) {
            engine::Log::print("online: match offer with a bad field ignored");
            return true;
        }
        m.level = static_cast<int>(*level);
        m.stake = std::stoi(payload->attr(protocol::kStake));
        m.coins = *coins;
        m.opponentCoins = *opponentCoins;
        // State and wallet are settled before the callback, so an `onMatch` that starts a new
        // request is not overwritten on return.
        setState(State::idle);
        wallet_.told(m.coins);
        if (onMatch) onMatch(m);
    } else if (payload->name == protocol::kRefused) {
        Refusal r{payload->attr(protocol::kReason)};
        const std::string& coins = payload->attr(protocol::kCoins);
        auto told = numberField(coins, 0, kMaxCoins);
        // The balance is optional in a refusal: a missing one passes and becomes -1, which leaves
        // the wallet alone below, while an unreadable one drops the whole message.
        if (r.reason.empty() || r.reason.size() > 32 ||
            !stakeField(payload->attr(protocol::kStake)) || (!coins.empty() && !told)) {
            engine::Log::print("online: referee refusal with a bad field ignored");
            return true;
        }
        r.stake = std::stoi(payload->attr(protocol::kStake));
        r.coins = told.value_or(-1);
        engine::Log::print("online: the referee refused the stake ", r.stake, ": ", r.reason);
        refusal_ = r;
        // A refusal can arrive while already idle, when `setState` would leave the revision as it
        // was.
        ++revision_;
        setState(State::idle);
        if (r.coins >= 0) wallet_.told(r.coins);
        // Passes the local copy, because a callback that asks again clears `refusal_`.
        if (onRefused) onRefused(r);
    } else if (payload->name == protocol::kAnnounce) {
        announce();
    } else if (payload->name == protocol::kBalance) {
        auto coins = numberField(payload->attr(protocol::kCoins), 0, kMaxCoins);
        if (!coins) {
            engine::Log::print("online: referee balance with a bad field ignored");
            return true;
        }
        wallet_.told(*coins);
        if (onBalance) onBalance(*coins);
    } else if (payload->name == protocol::kRecorded) {
        Recorded r{payload->attr(protocol::kMatchId), payload->attr(protocol::kWinner),
                   payload->attr(protocol::kRule)};
        auto payout = numberField(payload->attr(protocol::kPayout), 0, kMaxCoins);
        auto coins = numberField(payload->attr(protocol::kCoins), 0, kMaxCoins);
        auto opponentCoins = numberField(payload->attr(protocol::kOpponentCoins), 0, kMaxCoins);
        // An empty winner is accepted, but one that is given must be a bare address.
        if (!hexId(r.matchId) || (!r.winner.empty() && !jidField(r.winner)) || r.rule.empty() ||
            r.rule.size() > 32 || !payout || !coins || !opponentCoins) {
            engine::Log::print("online: referee result with a bad field ignored");
            return true;
        }
        r.payout = *payout;
        r.coins = *coins;
        r.opponentCoins = *opponentCoins;
        // The wallet decides by match id whether this result counts; if it says no,
        // `lastRecorded_` stays and `onRecorded` is not called.
        if (!wallet_.apply(r.matchId, r.coins)) return true;
        lastRecorded_ = r;
        if (onRecorded) onRecorded(r);
    } else {
        engine::Log::print("online: referee payload ", payload->name, " not known; ignored");
    }
    return true;
}

void Matchmaking::sendPayload(Stanza payload) {
    Stanza message("message");
    message.set("to", referee_);
    message.add(std::move(payload));
    send_(message);
}

}  // namespace online
