#pragma once

namespace engine {

/// The game clock. All game timing (delayed calls, timed sequences, animations) runs on it.
class Time {
public:
    /// Game seconds since the application started (during a physics tick: that tick's time).
    static float time();
    /// Length of this frame in game seconds (during a physics tick: the physics step).
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();  ///< the physics step, 0.02 s
    static float timeScale();
    static void setTimeScale(float scale);
    static long frameCount();
    static bool inFixedStep();  ///< true while physics ticks run
};

}  // namespace engine
