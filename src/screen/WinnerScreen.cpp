/*
 * Fills and switches the widgets of the online result window, and hands the player's choices to
 * callbacks. `showResult` resets the window for a new match; the later calls rewrite parts of what
 * it set up and rely on the outcome line and opponent name it stored. The two buttons carry state
 * between calls: `spend` leaves one visible but not interactable, which is how `showRematchOffer`
 * knows that this player has asked already, and `renew` undoes that for the next result. Labels
 * and buttons are reached through references that may be empty, and an empty one is skipped.
 */
#include "screen/WinnerScreen.h"

#include "engine/core/Log.h"
#include "localization/Localization.h"
#include "screen/GameControllerScript.h"
#include "screen/OnlinePanels.h"

using namespace engine;

namespace {

/// A button that has done its part: it stays in place, dimmed, and takes no more taps.
void spend(const Ref<GameObject>& control, const std::string& captionKey = "") {
    GameObject* g = control.get();
    if (!g) return;
    if (auto* b = g->GetComponent<Button>()) b->interactable = false;
    if (auto* back = g->GetComponent<Image>()) back->color = Color(0.6f, 0.6f, 0.6f, 0.8f);
    // With no key the caption stays as it is, so only the dimming shows that the button is used
    // up.
    if (captionKey.empty()) return;
    if (GameObject* c = g->transform().find("Caption"))
        if (auto* t = c->GetComponent<Text>()) t->text = Localization::Get(captionKey);
}

/// The button back as it was built.
void renew(const Ref<GameObject>& control, const std::string& captionKey) {
    GameObject* g = control.get();
    if (!g) return;
    // `showRematchOffer` and `showResult` can switch the rematch button off altogether, so making
    // it interactable again would not be enough.
    g->SetActive(true);
    if (auto* b = g->GetComponent<Button>()) b->interactable = true;
    if (auto* back = g->GetComponent<Image>()) back->color = Color::white();
    if (GameObject* c = g->transform().find("Caption"))
        if (auto* t = c->GetComponent<Text>()) t->text = Localization::Get(captionKey);
}

void write(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

}  // namespace

void WinnerScreen::showResult(const MatchSummary& summary) {
    const bool iWon = summary.winner == OnlinePanels::kMe;
    // Any value other than the two sides falls through to the loser's texts, with the opponent
    // named as winner.
    if (!iWon && summary.winner != OnlinePanels::kOpponent)
        Log::print("winner screen: no side ", summary.winner, "; shown as the opponent's win");
    gameObject().SetActive(true);
    const std::string& winnerName = iWon ? summary.me.name : summary.opponent.name;
    write(title, Localization::Format("OnlineWinner", OnlinePanels::shownName(winnerName)));
    outcomeText_ = Localization::Get(iWon ? "OnlineYouWon" : "OnlineYouLost");
    opponentName_ = summary.opponent.name;
    // Must follow the assignment of `outcomeText_`, which `showPaid` builds the outcome line from.
    showPaid(summary.payout, summary.coins);
    // Column 0 is this player and column 1 the opponent, whoever won.
    const MatchSummary::SideResult* sides[2] = {&summary.me, &summary.opponent};
    for (int i = 0; i < 2; ++i) {
        write(names[i], OnlinePanels::shownName(sides[i]->name));
        write(shots[i], std::to_string(sides[i]->shots));
        write(pots[i], std::to_string(sides[i]->pots));
    }
    renew(rematchButton, "OnlineRematch");
    // Only a match that can start again offers it: a button that leads nowhere is worse
    // than none.
    if (!onRematch) setActive(rematchButton, false);
    renew(acceptButton, "Accept");
    setActive(offer, false);
    setActive(window, true);
}

void WinnerScreen::showRematchOffer(const std::string& name) {
    if (!window || !window->activeInHierarchy()) {
        Log::print("winner screen: a rematch offer from ", name, " before the result; not shown");
        return;
    }
    write(offerText, Localization::Format("OnlineRematchOffer", OnlinePanels::shownName(name)));
    // An earlier `showOfferLine` may have switched the accept button off in this same place.
    setActive(acceptButton, true);
    setActive(offer, true);
    // Asking back would mean the same as accepting: the offer's button is the one way to yes.
    if (GameObject* b = rematchButton.get())
        if (auto* button = b->GetComponent<Button>(); button && button->interactable)
            b->SetActive(false);
}

void WinnerScreen::showPaid(long long paid, long long coins) {
    write(payout, Localization::Format("OnlinePayout", std::to_string(paid)));
    // The line is rebuilt from `outcomeText_` each time, so a second call replaces the balance
    // instead of adding another. With coins at -1 the outcome stands alone; 0 is a real balance
    // and is shown.
    write(outcome, coins < 0 ? outcomeText_
                             : outcomeText_ + "  " +
                                   Localization::Format("OnlineCoinsNow", std::to_string(coins)));
}

void WinnerScreen::hide() { setActive(window, false); }

void WinnerScreen::rematch() {
    // Spent before the callback runs, so an offer arriving from then on finds the button not
    // interactable and leaves it in view.
    spend(rematchButton);
    showOfferLine(
        Localization::Format("OnlineRematchAsked", OnlinePanels::shownName(opponentName_)));
    if (onRematch) onRematch();
}

void WinnerScreen::showOpponentLeft() {
    spend(rematchButton);
    showOfferLine(
        Localization::Format("OnlineRematchLeft", OnlinePanels::shownName(opponentName_)));
}

void WinnerScreen::showOfferLine(const std::string& text) {
    write(offerText, text);
    setActive(acceptButton, false);
    setActive(offer, true);
}

void WinnerScreen::acceptRematch() {
    spend(acceptButton);
    if (onAcceptRematch) onAcceptRematch();
}

void WinnerScreen::leave() {
    // Runs before the controller's home action, while the match screen has not yet been told to
    // go.
    if (onLeave) onLeave();
    if (GameControllerScript* c = GameControllerScript::gameController.get())
        c->OnHomeBtnClick();
    else
        Log::print("winner screen: no match controller to leave by");
}
