#pragma once

#include <functional>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "frontend/InitMenuScript.h"
#include "frontend/MoreCoin.h"

/// The pieces of the menu scene, each wired into the menu controller as it is built.
namespace menuParts {

/// A click handler that runs `action` on the menu controller while it lives.
inline std::function<void()> onMenu(InitMenuScript& menu,
                                    std::function<void(InitMenuScript&)> action) {
    engine::Ref<InitMenuScript> target(&menu);
    return [target, action] {
        if (InitMenuScript* m = target.get()) action(*m);
    };
}

/// The level map panel (`LevelSelectionPanel`) and its entries (`levels`).
void buildLevelMap(engine::GameObject& canvas, InitMenuScript& menu);
/// The cue shop panel, returned hidden; fills the shop fields of `menu`.
engine::GameObject& buildShop(engine::GameObject& canvas, InitMenuScript& menu);
/// The not-enough-coins and more-coins windows (`noCoinPanle`, `moreCoinPanle`, added to
/// `menu.windows`); the video
/// button asks `coins` for a video, and the window's balance is its `CoinNumberTx`.
void buildCoinWindows(engine::GameObject& canvas, InitMenuScript& menu, MoreCoin& coins);
/// The settings window, returned hidden: the volume, and erasing the progress behind a
/// confirmation. Both windows join `menu.windows` after those built before.
engine::GameObject& buildSettings(engine::GameObject& canvas, InitMenuScript& menu);

}  // namespace menuParts
