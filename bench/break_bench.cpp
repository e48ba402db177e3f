#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "controls/ShotPowerScript.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderers.h"
#include "level_scene.h"
#include "match/CueController.h"

using namespace engine;
using bench_scene::kFrame;

namespace {

/// Takes every sound of the scene, made on worker threads since it was built: on a device
/// they are made long before the first shot, and a wait for them is no part of the break.
void takeSounds(Runtime& rt) {
    for (const auto& object : rt.objects())
        for (AudioSource* source : object->GetComponents<AudioSource>())
            if (source->clip) source->clip->ensureMade();
}

/// Plays frames from the strike until the shot is over (at most a minute of game time);
/// returns the game seconds played. Kept out of line so that a profile can be limited to it
/// (valgrind --toggle-collect='*playToRest*').
[[gnu::noinline]] double playToRest(Runtime& rt, const CueController& cue) {
    const double struck = rt.clock().time;
    while (cue.dataSent && rt.clock().time - struck < 60) rt.frame(kFrame);
    return rt.clock().time - struck;
}

/// A full-power break on level 1, played through the power bar, then simulated headless to
/// rest with every behaviour of the game scene running. Reports game seconds simulated per
/// wall second for the part after the strike, its sounds made.
void BM_FullBreakToRest(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Runtime rt({});
            bench_scene::startLevelOne(rt);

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
            takeSounds(rt);

            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            gameSeconds += playToRest(rt, cue);
            wallSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["game_s_to_rest"] = gameSeconds / double(state.iterations());
}
BENCHMARK(BM_FullBreakToRest)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

}  // namespace
