#pragma once

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

class GameControllerScript;
class CueController;

/// The single match state, created on first use and kept for the whole run. Holds the rule
/// state of the shot in play and of the match, plus a few values set in the menu.
class GameManager {
public:
    static GameManager& Instance();

    /// The match data reset: per-match fields back to their starting values. Leaves
    /// `roomOwner`, `tableNumber`, the scene references and the cue and shop values alone.
    void resetAllData();

    /// Copies the cue-ball start marker's position into `WhiteBallStartPos`.
    void recordWhiteBallStartPos();

    bool offlineMode = false;
    bool showTargetLines = false;
    bool stopTimer = false;
    bool firstBallTouched = false;
    bool wasFault = false;
    bool validPot = false;
    std::string ownedCues = "'0'";
    std::string faultMessage;
    engine::Ref<GameControllerScript> gameControllerScript;
    engine::Ref<engine::GameObject> whiteBall;
    bool hasCueInHand = false;
    bool ballsStriked = false;
    std::vector<std::string> ballTouchBeforeStrike;
    engine::Ref<engine::GameObject> ballHand;
    engine::Ref<engine::GameObject> usingCueText;
    int ballTouchedBand = 0;
    std::vector<engine::Ref<engine::GameObject>> balls;
    engine::Ref<engine::GameObject> dialog;
    int offlinePlayerTurn = 1;
    int coinsCount = 0;
    bool roomOwner = false;
    engine::Ref<CueController> cueController;
    float messageTime = 0;
    int tableNumber = 0;
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    int cueIndex = 0;
    int cuePower = 0;
    int cueAim = 0;
    bool opponentActive = true;
    int payoutCoins = 15000000;
    engine::Vec3 WhiteBallStartPos;

private:
    GameManager() = default;
};
