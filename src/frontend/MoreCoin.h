#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UI.h"

/// Keeps the coin labels current and grants coins for a rewarded video.
class MoreCoin : public engine::Behaviour {
public:
    std::vector<int> GetReward;              ///< entry 0: coins for one watched video
    engine::Ref<engine::Text> CoinNumberTx;  ///< its own balance label

    MoreCoin();
    /// Asks the host for a rewarded video; the reward is added when it reports it watched.
    void WatchVido();
    /// Both its label and the menu's coin label show the saved balance, every frame.
    void Update() override;
};
