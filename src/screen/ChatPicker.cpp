/*
 * Opens and closes the card of phrase buttons and limits how often a phrase goes out. A send
 * passes the id check and the one-second check, then dims the buttons, closes the card, shows the
 * player's own bubble and calls `onSend` last. Update compares `ready()` with the last painted
 * state, so the buttons light up again without a timer.
 */
#include "screen/ChatPicker.h"

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "screen/ChatPhrases.h"
#include "screen/OnlinePanels.h"

using namespace engine;

namespace {

/// A phrase button waiting out the second: dimmed, as no tap reaches it.
const Color kWaiting(0.55f, 0.55f, 0.55f, 0.6f);

}  // namespace

bool ChatPicker::ready() const { return Time::time() - lastSent_ >= kSecondsBetweenPhrases; }

void ChatPicker::Update() {
    const bool now = ready();
    // `shownReady_` starts at -1, which equals neither 0 nor 1, so the first frame paints the
    // buttons.
    if (int(now) != shownReady_) showReady(now);
}

void ChatPicker::showReady(bool isReady) {
    shownReady_ = int(isReady);
    for (const Ref<Button>& b : phraseButtons) {
        Button* button = b.get();
        if (!button) continue;
        button->interactable = isReady;
        if (auto* back = button->gameObject().GetComponent<Image>())
            back->color = isReady ? Color::white() : kWaiting;
    }
}

void ChatPicker::toggle() {
    GameObject* p = picker.get();
    if (!p) return;
    p->SetActive(!p->activeSelf());
    showReady(ready());
}

void ChatPicker::close() { setActive(picker, false); }

void ChatPicker::send(int phraseId) {
    if (!ChatPhrases::valid(phraseId)) {
        Log::print("chat: no phrase ", phraseId, "; nothing sent");
        return;
    }
    if (!ready()) {
        Log::print("chat: one phrase a second; phrase ", phraseId, " not sent");
        return;
    }
    // Stamped before `onSend` runs, so a `send` made from inside that callback is refused.
    lastSent_ = Time::time();
    showReady(false);
    close();
    if (OnlinePanels* p = panels.get()) p->showBubble(OnlinePanels::kMe, phraseId);
    if (onSend) onSend(phraseId);
}
