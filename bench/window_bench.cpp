#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/sdl/WindowRenderer.h"
#include "level_scene.h"

namespace {

/// Two seconds for the scene to settle, apart so that a profile tells them from the timed
/// frames.
[[gnu::noinline]] void settle(engine::Runtime& rt) {
    for (int i = 0; i < 120; ++i) rt.frame(bench_scene::kFrame);
}

/// Level 1 waiting for the break, its heart beating, nobody touching the screen, drawn as a
/// window draws it: SDL's software renderer over a 1280 x 720 surface of the window's pixel
/// format, drawing only what changed. After two seconds for the scene to settle, each timed
/// iteration is one whole frame (behaviours, physics, the redraw watch and the drawing).
/// Count its instructions with callgrind for a figure that the machine's load leaves alone:
///   valgrind --tool=callgrind --toggle-collect='*BM_StillTableWindowFrame*' cushion_bench
///   --benchmark_filter=StillTableWindow, then the cost of `Runtime::frame` called from it.
void BM_StillTableWindowFrame(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* target = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!target) {
        state.SkipWithError(SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    {
        engine::Runtime rt({});
        rt.setRenderer(std::make_unique<engine::sdl::WindowRenderer>(target));
        bench_scene::startLevelOne(rt);
        settle(rt);
        for (auto _ : state) rt.frame(bench_scene::kFrame);
    }
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_StillTableWindowFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
