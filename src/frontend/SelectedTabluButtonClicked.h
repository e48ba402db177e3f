#pragma once

#include "engine/scene/Component.h"

/// A table button of the account front end: it takes over its button's clicks and chooses
/// its table for the match when the match-state coin count covers the fee.
class SelectedTabluButtonClicked : public engine::Behaviour {
public:
    int tableNumber = 0;  ///< set in the scene
    int fee = 0;          ///< set in the scene

    SelectedTabluButtonClicked();
    void Start() override;
    void startGame();
};
