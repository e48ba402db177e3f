/*
 * Refreshes the match bar each frame from GameManager and the saved coins, keeping no state of its
 * own. The turn picks which name and glow are lit, and one count of active balls feeds both the
 * balls-left and the potted labels.
 */
#include "screen/MatchHudView.h"

#include <string>

#include "match/GameManager.h"
#include "match/LockZPosition.h"
#include "progress/SavedProgress.h"

using namespace engine;

namespace {

const Color kActiveName = Color::rgb255(255, 214, 90);
const Color kWaitingName = Color::rgb255(150, 160, 168);

void showTurn(const Ref<GameObject>& glow, const Ref<Text>& name, bool atTable) {
    if (GameObject* g = glow.get()) g->SetActive(atTable);
    if (Text* t = name.get()) t->color = atTable ? kActiveName : kWaitingName;
}

int objectBallsInPlay() {
    const auto& balls = GameManager::Instance().balls;
    int count = 0;
    // Starts at 1 because entry 0 is the cue ball.
    for (size_t i = 1; i < balls.size(); ++i)
        if (GameObject* ball = balls[i].get())
            if (auto* b = ball->GetComponent<LockZPosition>(); b && b->ballActive) ++count;
    return count;
}

}  // namespace

void MatchHudView::Update() {
    const int side = GameManager::Instance().offlinePlayerTurn;
    showTurn(turnMark1, name1, side == 1);
    showTurn(turnMark2, name2, side == 2);
    // The cast comes before the subtraction, so an empty list gives -1 and the potted label is
    // left alone. With 16 entries and 11 in play it reads "4/15".
    const int rack = int(GameManager::Instance().balls.size()) - 1;
    const int inPlay = objectBallsInPlay();
    if (Text* t = ballsLeft.get()) t->text = std::to_string(inPlay);
    if (Text* t = potted.get(); t && rack > 0)
        t->text = std::to_string(rack - inPlay) + "/" + std::to_string(rack);
    if (Text* t = coinBalance.get()) {
        const GameObject& panel = t->gameObject();
        if (panel.activeInHierarchy()) t->text = std::to_string(SavedProgress::coins());
    }
}
