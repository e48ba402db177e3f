/*
 * Ties a button to one table and its fee. Start makes startGame the button's click action, and
 * startGame weighs the fee against the match state's coins before it records the table and payout
 * there.
 */
#include "frontend/SelectedTabluButtonClicked.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UI.h"
#include "match/GameManager.h"

using namespace engine;

SelectedTabluButtonClicked::SelectedTabluButtonClicked() {
    registerMethod("startGame", &SelectedTabluButtonClicked::startGame);
}

void SelectedTabluButtonClicked::Start() {
    Log::line("start");
    auto* button = gameObject().GetComponent<Button>();
    if (!button) {
        Log::print("SelectedTabluButtonClicked on ", gameObject().name, " needs a button");
        return;
    }
    // Cleared first, so listeners added earlier do not run beside startGame.
    button->removeAllListeners();
    // The listener holds a handle, so a click after this component is gone does nothing.
    Ref<SelectedTabluButtonClicked> self(this);
    button->addListener([self] {
        if (self) self->startGame();
    });
}

void SelectedTabluButtonClicked::startGame() {
    GameManager& match = GameManager::Instance();
    Log::print("Fee: ", fee, "  Coins: ", match.coinsCount);
    // Coins equal to the fee are enough.
    if (match.coinsCount < fee) {
        if (match.dialog)
            match.dialog->SetActive(true);
        else
            Log::line("SelectedTabluButtonClicked: no not-enough-coins dialog to show");
        return;
    }
    match.tableNumber = tableNumber;
    match.payoutCoins = fee;
}
