// Counts the heap allocations of a frame on a still table. The bench binary's global
// operator new is replaced here so that every allocation, from any thread, is counted.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/sdl/OffscreenRenderer.h"
#include "level_scene.h"

namespace {

std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

/// Level 1 waiting for the break, nobody touching the screen: after two seconds for the
/// scene to settle, the frames of the timed loop are counted. With argument 1 each frame is
/// also drawn at 1280 x 720 by the software renderer, as a window would draw it.
void BM_AllocationsPerStillFrame(benchmark::State& state) {
    engine::Runtime rt({});
    if (state.range(0)) rt.setRenderer(std::make_unique<engine::sdl::OffscreenRenderer>(1280, 720));
    bench_scene::startLevelOne(rt);
    for (int i = 0; i < 120; ++i) rt.frame(bench_scene::kFrame);
    long frames = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        rt.frame(bench_scene::kFrame);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        double(allocations.load() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_AllocationsPerStillFrame)
    ->ArgName("drawn")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
