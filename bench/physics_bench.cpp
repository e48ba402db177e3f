/*
 * Times the physics world in two ways: single steps over a scene whose mix of sleeping and moving
 * balls is restored at intervals, and whole breaks run through the runtime until the balls sleep.
 * After a step the loops read the world's stats and add up its bullet steps, reported per tick.
 * Building and resetting scenes happens outside the timed part.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../tests/engine/physics_scene.h"

using namespace engine;
using namespace physics_scene;

namespace {

/// 16 balls in the box of cushions: eight racked still (asleep) and eight rolling across
/// the table, on elastic, frictionless materials so that the scene keeps its mix.
struct RollingTable {
    std::vector<Rigidbody*> balls;

    RollingTable() {
        makeCushions(material(0, 1));
        BallSpec spec;
        spec.material = material(0, 1);
        for (int i = 0; i < 16; ++i)
            balls.push_back(makeBall(std::to_string(i), {}, spec).GetComponent<Rigidbody>());
        reset();
    }

    void reset() {
        for (int i = 0; i < 16; ++i) {
            Rigidbody& rb = *balls[i];
            if (i < 8) {
                // Integer division makes two rows of four: ball 0 lies at (2.5, -0.2) and ball 7
                // at (3.7, 0.2).
                rb.transform().setPosition({2.5f + (i % 4) * 0.4f, (i / 4) * 0.4f - 0.2f});
                rb.Sleep();
            } else {
                const float a = 0.7f * float(i);
                // Ball 8 starts at (-4, 1.5) and ball 15 at (1.6, -1.5). The angle differs from
                // ball to ball, but the speed is 2 for all eight.
                rb.transform().setPosition({-4.f + (i - 8) * 0.8f, -1.5f + (i % 3) * 1.5f});
                rb.setVelocity({2.f * std::cos(a), 2.f * std::sin(a), 0});
            }
        }
    }
};

void BM_PhysicsStepRestingAndRolling(benchmark::State& state) {
    Runtime rt({});
    RollingTable table;
    PhysicsWorld& world = rt.physics();
    long steps = 0, bulletSteps = 0;
    for (auto _ : state) {
        world.step(kTick);
        bulletSteps += world.lastStats().bulletSteps;
        // Rolling balls can hit the sleeping rack and wake it, so the start position is restored
        // after 250 steps, with the timer stopped.
        if (++steps % 250 == 0) {
            state.PauseTiming();
            table.reset();
            state.ResumeTiming();
        }
    }
    state.counters["bullet_steps_per_tick"] = double(bulletSteps) / double(std::max(1l, steps));
}
BENCHMARK(BM_PhysicsStepRestingAndRolling);

void BM_PhysicsBreakToRest(benchmark::State& state) {
    double simulated = 0, worstOverlap = 0;
    long ticks = 0, bulletSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Runtime rt({});
            const Break b = makeBreak();
            state.ResumeTiming();
            int t = 0;
            // The limit of 1500 ticks ends a break that never falls asleep.
            for (; t < 1500 && !allAsleep(b.balls); ++t) {
                rt.frame(kTick);
                bulletSteps += rt.physics().lastStats().bulletSteps;
                worstOverlap =
                    std::max(worstOverlap, double(rt.physics().lastStats().worstOverlap));
            }
            simulated += t * kTick;
            ticks += t;
            // Stopped before the scope closes, so that tearing down the scene is not timed.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["seconds_to_rest"] = simulated / double(state.iterations());
    state.counters["bullet_steps_per_tick"] = double(bulletSteps) / double(std::max(1l, ticks));
    state.counters["worst_overlap"] = worstOverlap;
}
BENCHMARK(BM_PhysicsBreakToRest)->Unit(benchmark::kMillisecond);

}  // namespace
