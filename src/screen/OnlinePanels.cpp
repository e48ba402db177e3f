/*
 * Fills and updates the widgets of the two sides of an online match. `showPlayers` comes first: it
 * makes the object active, without which a chat bubble is refused, and gives the turn to `kMe`.
 * After that the turn, balances and bubbles change one by one, each going through `panel`, which
 * turns a side number into its widgets or logs an unknown one. Widgets the scene left unwired are
 * passed over. Each side has its own bubble timer, so the two sides' phrases do not disturb each
 * other.
 */
#include "screen/OnlinePanels.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "localization/Localization.h"
#include "scenes/art/online.h"
#include "screen/ChatPhrases.h"

using namespace engine;

namespace {

const Color kAtTableName = Color::rgb255(255, 214, 90);
const Color kWaitingName = Color::rgb255(150, 160, 168);

}  // namespace

std::string OnlinePanels::shownName(const std::string& name) {
    int characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Count lead bytes only, so a cut never splits a character.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        // The test reads the count before adding to it, so it holds at the 13th character: a name
        // of exactly 12 is returned whole, and one of 13 becomes its first 12 and the ellipsis.
        if (characters++ == kShownName) return name.substr(0, i) + "\u2026";
    }
    return name;
}

OnlinePanels::SidePanel* OnlinePanels::panel(int side, const char* what) {
    // Sides count from 1 and the array from 0.
    if (side == kMe || side == kOpponent) return &sides[side - 1];
    Log::print("online panels: no side ", side, " for ", what);
    return nullptr;
}

void OnlinePanels::showPlayers(const Player& me, const Player& opponent, int stakeCoins) {
    gameObject().SetActive(true);
    setActive(players, true);
    setActive(chatButton, true);
    for (int side : {kMe, kOpponent}) {
        const Player& p = side == kMe ? me : opponent;
        SidePanel& s = sides[side - 1];
        if (Image* a = s.avatar.get()) {
            const art::AvatarLook look = art::avatarLook(p.name);
            a->sprite = art::avatarPicture(look);
        }
        if (Text* t = s.initial.get()) t->text = art::avatarInitial(p.name);
        if (Text* t = s.name.get()) t->text = shownName(p.name);
        setBalance(side, p.coins);
        setActive(s.bubble, false);
    }
    if (Text* t = stake.get())
        t->text = Localization::Format("OnlineStake", std::to_string(stakeCoins));
    setTurn(kMe);
}

void OnlinePanels::setTurn(int side) {
    // An unknown side leaves the mark and `turn_` as they were.
    if (!panel(side, "the turn")) return;
    turn_ = side;
    for (int s : {kMe, kOpponent}) {
        const bool atTable = s == side;
        setActive(sides[s - 1].turnMark, atTable);
        if (Text* t = sides[s - 1].name.get()) t->color = atTable ? kAtTableName : kWaitingName;
    }
}

void OnlinePanels::setBalance(int side, long coins) {
    if (SidePanel* s = panel(side, "a balance"))
        if (Text* t = s->balance.get()) t->text = std::to_string(coins);
}

void OnlinePanels::showBubble(int side, int phraseId) {
    SidePanel* s = panel(side, "a chat phrase");
    if (!s) return;
    if (!ChatPhrases::valid(phraseId)) {
        Log::print("online panels: no chat phrase ", phraseId, "; no bubble shown");
        return;
    }
    if (!gameObject().activeInHierarchy()) {
        Log::print("online panels: a chat phrase before the players are shown; no bubble shown");
        return;
    }
    if (Text* t = s->bubbleText.get()) t->text = ChatPhrases::text(phraseId);
    setActive(s->bubble, true);
    if (GameObject* b = s->bubble.get())
        if (auto* a = b->GetComponent<Animator>()) a->Play("ChatBubbleIn");
    int& timer = bubbleTimer_[side - 1];
    // Without this the older phrase's timer would hide the newer one early: with phrases at 0 s
    // and 2 s, the bubble would go at 2.5 s instead of 4.5 s.
    if (timer >= 0) StopCoroutine(timer);
    timer = StartCoroutine(hideBubbleLater(side));
}

Coroutine OnlinePanels::hideBubbleLater(int side) {
    co_await WaitForSeconds{kBubbleSeconds};
    // Marks that no timer runs, so the next phrase does not try to stop one that has ended.
    bubbleTimer_[side - 1] = -1;
    setActive(sides[side - 1].bubble, false);
}
