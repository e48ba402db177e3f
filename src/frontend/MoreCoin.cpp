#include "frontend/MoreCoin.h"

#include <string>

#include "bridge/GameSdkQuarn.h"
#include "engine/core/Log.h"
#include "frontend/InitMenuScript.h"
#include "progress/SavedProgress.h"

MoreCoin::MoreCoin() { registerMethod("WatchVido", &MoreCoin::WatchVido); }

void MoreCoin::WatchVido() {
    if (GetReward.empty()) {
        engine::Log::line("MoreCoin: no video reward set; no video requested");
        return;
    }
    // The video may end after this menu is gone, so the action holds the amount, not us.
    const int reward = GetReward[0];
    GameSdkQuarn::instance().showVideoAds("free", [reward] { SavedProgress::addCoins(reward); });
}

void MoreCoin::Update() {
    const std::string balance = std::to_string(SavedProgress::coins());
    if (CoinNumberTx) CoinNumberTx->text = balance;
    if (auto& menu = InitMenuScript::instance; menu && menu->CoinsText)
        menu->CoinsText->text = balance;
}
