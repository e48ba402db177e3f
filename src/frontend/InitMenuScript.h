#pragma once

#include <memory>
#include <vector>

#include "engine/scene/GameObject.h"

/// The menu controller: main panel, level map, level choice, and the cue shop controls.
class InitMenuScript : public engine::Behaviour {
public:
    /// The most recently created menu controller. Held shared so the match can still read
    /// its lives table after the menu scene is gone; only `Remaining_Lifes` is read then.
    static inline std::shared_ptr<InitMenuScript> instance;

    /// Lives granted per level number (index 0: the first-run game).
    std::vector<int> Remaining_Lifes;

    /// The lives the menu scene puts in `Remaining_Lifes`, one entry per level number (0 to
    /// 19); a level started from the command line gets its entry too.
    static inline const std::vector<int> levelLives{5,  20, 14, 15, 14, 16, 20, 19, 17, 19,
                                                    19, 18, 18, 18, 17, 17, 17, 16, 16, 15};
};
