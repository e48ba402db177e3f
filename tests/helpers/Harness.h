#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"

namespace testing_support {

/// A headless game for tests: a fresh runtime (in-memory prefs unless a path is given),
/// a quiet log that the test can read, fixed 1/60 s frames, and pointer input in screen
/// pixels (origin bottom-left) or scene points.
class Harness {
public:
    static constexpr float kFrame = 1.f / 60.f;

    explicit Harness(engine::Runtime::Config config = {});
    ~Harness();

    engine::Runtime& rt() { return *rt_; }
    const engine::LogCapture& log() const { return log_; }

    /// Registers the game's scenes (as the game binary does) and loads one.
    void loadGameScene(const std::string& scene);
    void loadScene(const std::string& scene) { rt_->loadSceneNow(scene); }

    void step(int frames = 1);
    void runFor(float seconds);
    /// Steps until `done` holds or `maxSeconds` of game time pass; returns whether it held.
    bool runUntil(const std::function<bool()>& done, float maxSeconds);
    float time() const { return float(rt_->clock().time); }

    void press(engine::Vec2 screen);
    void move(engine::Vec2 screen);
    void release(engine::Vec2 screen);
    void back();
    /// A scene point as a screen point through the main camera.
    engine::Vec2 toScreen(const engine::Vec3& world) const;
    /// Press at `from`, move to `to` over `frames` frames, release there (screen pixels).
    void drag(engine::Vec2 from, engine::Vec2 to, int frames = 10);

private:
    engine::LogCapture log_;
    std::unique_ptr<engine::Runtime> rt_;
};

}  // namespace testing_support
