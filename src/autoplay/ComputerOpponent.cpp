#include "autoplay/ComputerOpponent.h"

#include "autoplay/AutoPlayer.h"
#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "match/GameManager.h"
#include "progress/SavedProgress.h"

using namespace engine;

namespace {

// A person looks at the table for a moment before the cue starts to turn, and the turn is
// slow enough to follow: about 0.6 to 1 second from the controls' return to the pull.
constexpr float kThinkSeconds = 0.35f;
constexpr int kFramesPerStep = 2;

}  // namespace

void ComputerOpponent::registerScriptOrder() {
    AutoPlayer::registerScriptOrder();
    // Before every script that reads the pointer this frame.
    Runtime::current().setExecutionOrder<ComputerOpponent>(-1000);
}

void ComputerOpponent::joinIfChosen(Ref<GameObject> shield) {
    if (!SavedProgress::player2Computer()) return;
    registerScriptOrder();
    auto& computer = GameObject::Create("ComputerOpponent").AddComponent<ComputerOpponent>();
    computer.preset = SavedProgress::computerPreset();
    computer.shield = shield;
}

void ComputerOpponent::Start() {
    std::optional<Skill> skill = Skill::preset(preset);
    if (!skill) {
        Log::print("computer opponent: no preset \"", preset, "\"; it plays at casual");
        skill = Skill::preset("casual");
    }
    player_ = &gameObject().AddComponent<AutoPlayer>();
    player_->skill = *skill;
    player_->seed = seed;
    player_->useRollouts = false;
    player_->side = kSide;
    player_->thinkSeconds = kThinkSeconds;
    player_->framesPerStep = kFramesPerStep;
}

bool ComputerOpponent::hasTheTable() const {
    return GameManager::Instance().offlinePlayerTurn == kSide;
}

void ComputerOpponent::Update() {
    const bool guarded = hasTheTable() && !(player_ && player_->pointerInUse());
    if (GameObject* catcher = shield.get(); catcher && catcher->activeSelf() != guarded)
        catcher->SetActive(guarded);
    if (!guarded) return;
    // What the shield cannot catch, the scripts that read the pointer directly (the cue's
    // turning drag) must not see either.
    Runtime::InputState& in = Runtime::current().input();
    in.down = in.up = in.held = false;
    in.position = in.lastPosition;
    in.frameDelta = {0, 0};
}
