#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "controls/ShotPowerScript.h"
#include "engine/app/LaunchOptions.h"
#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/resources/Resources.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "scenes/GameSetup.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

/// A full-power break on level 1, played through the power bar, then simulated headless to
/// rest with every behaviour of the game scene running. Reports game seconds simulated per
/// wall second for the part after the strike.
void BM_FullBreakToRest(benchmark::State& state) {
    Log::setEcho(false);
    Resources::setFolder(CUSHION_RESOURCES_DIR);
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Runtime rt({});
            registerGame(LaunchOptions{});
            GameManager::Instance().resetAllData();
            GameManager::Instance().offlineMode = GameManager::Instance().roomOwner = true;
            GlobalGameHandler::levelNumer = GlobalGameHandler::TableNumber = 1;
            GlobalGameHandler::RemaningLifes = 20;
            PlayerPrefs::SetInt("firsttime", 1);
            rt.loadSceneNow("GameScene");
            for (int i = 0; i < 30; ++i) rt.frame(kFrame);  // the power bar slides in

            ShotPowerScript& bar = *ShotPowerScript::instance.get();
            const Vec3 knob = Camera::main()->WorldToScreenPoint(bar.initialPos);
            rt.feed({InputEvent::Kind::Press, {knob.x, knob.y}});
            rt.frame(kFrame);
            rt.feed({InputEvent::Kind::Move, {knob.x, 0}});
            rt.frame(kFrame);
            rt.feed({InputEvent::Kind::Release, {knob.x, 0}});
            rt.frame(kFrame);
            CueController& cue = *GameManager::Instance().cueController.get();
            while (!cue.dataSent && rt.clock().time < 5) rt.frame(kFrame);  // the strike

            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            const double struck = rt.clock().time;
            while (cue.dataSent && rt.clock().time - struck < 60) rt.frame(kFrame);
            wallSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            gameSeconds += rt.clock().time - struck;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["game_s_to_rest"] = gameSeconds / double(state.iterations());
}
BENCHMARK(BM_FullBreakToRest)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

}  // namespace
