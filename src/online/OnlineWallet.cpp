#include "online/OnlineWallet.h"

#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace online {

void OnlineWallet::signedInAs(const std::string& account) {
    account_ = account;
    long long saved = -1;
    if (prefs_) {
        // Match ids are unique to their match, whoever played it here.
        const std::string last = prefs_->getString(kLastMatchKey);
        if (!last.empty()) applied_.insert(last);
        if (prefs_->getString(kAccountKey) == account && prefs_->hasKey(kCoinsKey))
            saved = std::max(prefs_->getInt(kCoinsKey), 0);
    }
    set(saved);
}

void OnlineWallet::told(long long coins) { set(coins); }

bool OnlineWallet::apply(const std::string& matchId, long long coins) {
    if (!applied_.insert(matchId).second) {
        engine::Log::print("online: the result of match ", matchId, " was applied before; ignored");
        return false;
    }
    if (prefs_) {
        // The store keeps 32-bit numbers, as it does the offline coins; the referee's own
        // figure stays exact in memory.
        const int kept = int(std::min<long long>(coins, INT_MAX));
        prefs_->batch([&] {
            prefs_->setInt(kCoinsKey, kept);
            prefs_->setString(kLastMatchKey, matchId);
            prefs_->setString(kAccountKey, account_);
        });
    }
    set(coins);
    return true;
}

void OnlineWallet::set(long long coins) {
    if (coins == coins_) return;
    coins_ = coins;
    ++revision_;
}

}  // namespace online
