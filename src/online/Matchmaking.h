#pragma once

#include <functional>
#include <optional>
#include <string>

#include "online/OnlineWallet.h"
#include "online/RefereeProtocol.h"
#include "online/Stanza.h"

namespace online {

/// "Play someone" or a friend's match, for a stake: asks the referee for the match and hears
/// back the match it opened, a refusal, the balance and the paid result. Only the referee's own
/// address is listened to, and an answer with a field missing, too long or out of range is
/// ignored with a log line (see RefereeProtocol.h). Coins are the referee's figures: a device
/// shows and keeps them as they come (`wallet`), and a result already applied is not heard
/// again.
class Matchmaking {
public:
    /// A match the referee opened for this player.
    struct Match {
        std::string id, room, opponent, breaker;
        int level = 0;
        int stake = 0;
        long long coins = 0, opponentCoins = 0;  ///< the balances with both stakes held
    };
    /// A seek or open the referee will not serve: why (referee_protocol::kRefused*), the
    /// stake asked for and this account's balance (-1 when not told).
    struct Refusal {
        std::string reason;
        int stake = 0;
        long long coins = -1;
    };
    /// A match's end as the referee stored and paid it.
    struct Recorded {
        std::string matchId, winner, rule;  ///< winner is a bare JID, "" for none
        long long payout = 0, coins = 0, opponentCoins = 0;
    };
    enum class State { idle, asking, waiting };
    using Send = std::function<void(Stanza)>;

    /// `prefs` keeps the wallet between runs (see OnlineWallet); none keeps nothing.
    explicit Matchmaking(Send send, engine::PrefsStore* prefs = nullptr);

    /// The referee is "referee.<domain>"; set once signed in.
    void setReferee(const std::string& refereeJid) { referee_ = refereeJid; }
    /// Tells the referee this device is here (directed presence), so that a side whose devices
    /// are all gone forfeits its match. seek() and open() send it first; call it again after
    /// signing in anew while a match is under way. A restarted referee asks for it again, and
    /// gets it without the caller's help.
    void announce();
    void seek(int level, int stake = referee_protocol::kStakes.front());
    /// A match with a friend who agreed an invitation (`friendJid`, bare): both sides open it
    /// with the same stake and level, the inviter first, and the referee opens the match.
    void open(const std::string& friendJid, int stake, int level);
    void cancel();
    /// Asks for this account's coin balance; the answer comes to `onBalance`.
    void askBalance();
    /// Reports how match `matchId` ended as this device saw it (`winnerJid` empty: nobody).
    void report(const std::string& matchId, const std::string& winnerJid, int shots);
    /// Takes the stanza if it is the referee's; false if not.
    bool handle(const Stanza& stanza);

    State state() const { return state_; }
    /// The stake of the seek or open asked last.
    int stake() const { return stake_; }
    /// Why the referee turned down the seek or open asked last; nothing once another is asked.
    const std::optional<Refusal>& refusal() const { return refusal_; }
    /// The last result applied, for a screen that opens after it came.
    const std::optional<Recorded>& lastRecorded() const { return lastRecorded_; }
    OnlineWallet& wallet() { return wallet_; }
    const OnlineWallet& wallet() const { return wallet_; }
    /// Moves on whenever the state, the stake asked or the refusal changes.
    int revision() const { return revision_; }
    /// Called once for each match opened; the match itself starts from here.
    std::function<void(const Match&)> onMatch;
    std::function<void(const Refusal&)> onRefused;
    std::function<void(long long coins)> onBalance;
    /// Called once for each result the referee records for one of this player's matches,
    /// after the wallet has applied it.
    std::function<void(const Recorded&)> onRecorded;
    /// The match under way, if any, which takes its own messages (MatchLink::handle): the
    /// client hands every message to matchmaking, which offers it here first.
    std::function<bool(const Stanza&)> matchMessages;

private:
    Send send_;
    std::string referee_;
    State state_ = State::idle;
    int stake_ = referee_protocol::kStakes.front();
    std::optional<Refusal> refusal_;
    std::optional<Recorded> lastRecorded_;
    OnlineWallet wallet_;
    int revision_ = 0;

    void sendPayload(Stanza payload);
    void ask(Stanza request, int stake);
    void setState(State state);
};

}  // namespace online
