/*
 * Creates the match state on first use, puts its per-match fields back to their starting values,
 * and copies the cue ball's start marker into it.
 */
#include "match/GameManager.h"

#include "screen/GameControllerScript.h"

GameManager& GameManager::Instance() {
    static GameManager instance;
    return instance;
}

void GameManager::resetAllData() {
    opponentActive = true;
    offlineMode = false;
    offlinePlayerTurn = 1;
    messageTime = 0;
    wasFault = false;
    validPot = false;
    stopTimer = false;
    firstBallTouched = false;
    faultMessage = "";
    hasCueInHand = false;
    ballsStriked = false;
    ballTouchBeforeStrike = {};
    ballTouchedBand = 0;
}

// Keeps the earlier position when the controller or its marker is gone.
void GameManager::recordWhiteBallStartPos() {
    if (GameControllerScript* gc = gameControllerScript.get())
        if (engine::GameObject* marker = gc->White_Ball_Pos.get())
            WhiteBallStartPos = marker->transform().position();
}
