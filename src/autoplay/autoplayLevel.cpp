#include "autoplay/autoplayLevel.h"

#include <algorithm>
#include <cstdio>

#include "autoplay/AutoPlayer.h"
#include "engine/core/Log.h"
#include "match/GlobalGameHandler.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
// A level is a few dozen shots of seconds each; a game still going after this much game
// time is stuck.
constexpr double kLongestGame = 3600;

}  // namespace

int autoplayLevel(Runtime& rt, const LaunchOptions& options, const Skill& skill) {
    // The one line is the whole output; the game's diagnostics would bury it.
    Log::setEcho(false);
    rt.loadSceneNow("GameScene");
    AutoPlayer::registerScriptOrder();
    auto& player = GameObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
    player.skill = skill;
    player.seed = options.seed.value_or(0);

    while (player.result() == AutoPlayer::Result::Playing && rt.clock().time < kLongestGame &&
           !rt.quitRequested())
        rt.frame(kFrame);

    const bool cleared = player.result() == AutoPlayer::Result::Cleared;
    std::printf("autoplay level %d %s %s shots %d lives-left %d\n", options.level.value_or(0),
                skill.name.c_str(), cleared ? "cleared" : "failed", player.shots(),
                std::max(GlobalGameHandler::RemaningLifes, 0));
    std::fflush(stdout);
    if (player.result() == AutoPlayer::Result::Playing) {
        std::fprintf(stderr, "cushion: the autoplayed game did not end within %.0f game seconds\n",
                     kLongestGame);
        return 3;
    }
    return 0;
}
