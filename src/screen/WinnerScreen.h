#pragma once

#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

/// How an online match ended, as the winner screen shows it.
struct MatchSummary {
    struct SideResult {
        std::string name;
        int shots = 0;
        int pots = 0;
    };
    SideResult me, opponent;
    int winner = 1;        ///< OnlinePanels::kMe or OnlinePanels::kOpponent
    long payout = 0;       ///< the coins the referee paid the winner
    long long coins = -1;  ///< this player's online balance after it; -1 until it is known
};

/// The end of an online match: who won, the payout, each side's shots and pots, and the
/// choice of a rematch or leaving. "Rematch", shown only when `onRematch` is set as the
/// result is shown, asks for one and then shows whom it waits for; an
/// offer from the other side (`showRematchOffer`) shows with its own accept button
/// (`onAcceptRematch`); "Leave" calls `onLeave` and returns to the menu. Which match follows
/// is the online match's business: this screen only shows and asks.
class WinnerScreen : public engine::Behaviour {
public:
    /// The game scene's winner screen, set when the scene is built; empty in any other scene.
    static inline engine::Ref<WinnerScreen> instance;

    std::function<void()> onRematch, onLeave, onAcceptRematch;

    /// The widgets, wired by the scene. Columns are indexed by side - 1.
    engine::Ref<engine::GameObject> window;
    engine::Ref<engine::Text> title, outcome, payout;
    engine::Ref<engine::Text> names[2], shots[2], pots[2];
    engine::Ref<engine::GameObject> rematchButton, offer, acceptButton;
    engine::Ref<engine::Text> offerText;

    /// Opens the screen on `summary`, with no rematch asked or offered yet.
    void showResult(const MatchSummary& summary);
    /// The referee's result came: the payout and this player's balance after it.
    void showPaid(long long payout, long long coins);
    /// The other side, `name`, asks for a rematch: the offer shows with its accept button,
    /// which takes the place of "Rematch" unless this player has asked already.
    void showRematchOffer(const std::string& name);
    /// The other side went back to the menu: the offer's place says so, and no rematch is
    /// offered any more.
    void showOpponentLeft();
    /// The opponent's account name, as the result shown names it.
    const std::string& opponent() const { return opponentName_; }
    void hide();

    void rematch();        ///< the "Rematch" button
    void acceptRematch();  ///< the offer's accept button
    void leave();          ///< the "Leave" button

private:
    std::string outcomeText_;  ///< "you won" or "you lost", without the balance
    std::string opponentName_;
    /// A line in the offer's place with no accept button: whom this side waits for, or who left.
    void showOfferLine(const std::string& text);
};
