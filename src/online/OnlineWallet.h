#pragma once

#include <set>
#include <string>

namespace engine {
class PrefsStore;
}

namespace online {

/// This account's coins for online play, as the referee last stated them. They are the
/// referee's alone and apart from the offline game's "Coins", which online play never touches.
///
/// A result the referee recorded is applied once: the new balance, the match's id and the
/// account go to the prefs store in one write, so after a crash the store holds all three or
/// none. A result for a match already applied (the same <recorded/> again, or handed over
/// once more after signing in again) changes nothing. A balance the referee merely tells is
/// shown and not written: the next result brings it anyway.
class OnlineWallet {
public:
    static constexpr const char* kCoinsKey = "OnlineCoins";
    static constexpr const char* kLastMatchKey = "OnlineLastMatch";
    static constexpr const char* kAccountKey = "OnlineCoinsAccount";

    /// `prefs` keeps the last result applied between runs; none (tests) keeps nothing.
    explicit OnlineWallet(engine::PrefsStore* prefs) : prefs_(prefs) {}

    /// The account signed in (bare address): its saved balance, if this device kept one.
    void signedInAs(const std::string& account);
    /// A balance the referee stated.
    void told(long long coins);
    /// Applies the result of match `matchId`: false, and nothing changed, when it was applied
    /// before.
    bool apply(const std::string& matchId, long long coins);

    /// The balance; -1 while nothing is known for this account.
    long long coins() const { return coins_; }
    /// Moves on whenever `coins` changes.
    int revision() const { return revision_; }

private:
    engine::PrefsStore* prefs_;
    std::string account_;
    long long coins_ = -1;
    std::set<std::string> applied_;  ///< this run's, besides the one saved
    int revision_ = 0;

    void set(long long coins);
};

}  // namespace online
