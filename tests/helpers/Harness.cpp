/*
 * Drives a headless `Runtime` for tests by feeding it input and advancing it in frames of
 * `kFrame`. The log echo and the resource folder are set before the runtime is built. Single input
 * calls feed an event without stepping, while `drag` mixes the two.
 */
#include "helpers/Harness.h"

#include "engine/resources/Resources.h"
#include "scenes/GameSetup.h"

namespace testing_support {

using namespace engine;

Harness::Harness(Runtime::Config config) {
    Log::setEcho(false);
    Resources::setFolder(CUSHION_RESOURCES_DIR);
    rt_ = std::make_unique<Runtime>(std::move(config));
}

Harness::~Harness() {
    // The runtime ends before the echo returns, so whatever its teardown logs stays quiet.
    rt_.reset();
    Log::setEcho(true);
}

void Harness::loadGameScene(const std::string& scene) {
    // Tests read English labels whatever the machine's locale, and no simulated ad covers
    // the screen (the bridge's own tests install the stand-in host themselves).
    LaunchOptions options;
    options.language = "default";
    options.noAds = true;
    registerGame(options);
    rt_->loadSceneNow(scene);
}

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) rt_->frame(kFrame);
}

void Harness::runFor(float seconds) {
    // The microsecond of slack absorbs rounding: three frames adding up to just under 0.05 s would
    // otherwise cause a fourth.
    const double end = rt_->clock().time + seconds - 1e-6;
    while (rt_->clock().time < end) rt_->frame(kFrame);
}

bool Harness::runUntil(const std::function<bool()>& done, float maxSeconds) {
    const double end = rt_->clock().time + maxSeconds;
    // Checked before the first frame, so a condition that already holds costs no step.
    while (!done()) {
        if (rt_->clock().time >= end) return false;
        rt_->frame(kFrame);
    }
    return true;
}

void Harness::press(Vec2 p) { rt_->feed({InputEvent::Kind::Press, p}); }
void Harness::move(Vec2 p) { rt_->feed({InputEvent::Kind::Move, p}); }
void Harness::release(Vec2 p) { rt_->feed({InputEvent::Kind::Release, p}); }
void Harness::back() { rt_->feed({InputEvent::Kind::KeyUp, {}, KeyCode::Escape}); }

Vec2 Harness::toScreen(const Vec3& world) const {
    Camera* cam = Camera::main();
    const Vec3 s = cam ? cam->WorldToScreenPoint(world) : Vec3{};
    return {s.x, s.y};
}

void Harness::drag(Vec2 from, Vec2 to, int frames) {
    press(from);
    step();
    // Starting at 1 puts the last move exactly on `to`.
    for (int i = 1; i <= frames; ++i) {
        const float f = float(i) / frames;
        move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        step();
    }
    release(to);
    step();
}

}  // namespace testing_support
