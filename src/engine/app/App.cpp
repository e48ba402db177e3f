/*
 * Starts the game and picks how its frames are driven. runApp loads the input script and checks
 * the scene name before loading the scene, then hands over to the headless loop or to the
 * frontend's window. Exit code 2 means an unusable script or scene name, 1 a failure to render,
 * write or open a display.
 */
#include "engine/app/App.h"

#include <SDL.h>

#include <cstdio>

#include "engine/core/Log.h"

namespace engine {

std::string defaultPrefsPath() {
    char* folder = SDL_GetPrefPath("Cushion", "cushion");
    // Without a user folder, progress goes to the working directory. SDL owns the returned
    // string's allocation, so it is copied and then freed with SDL_free.
    if (!folder) return "cushion-prefs.json";
    std::string path = std::string(folder) + "prefs.json";
    SDL_free(folder);
    return path;
}

namespace {

constexpr float kHeadlessFrame = 1.f / 60.f;

bool limitReached(const Runtime& rt, const LaunchOptions& o) {
    // Summed frame times can fall just short of the limit; the margin avoids an extra frame, as
    // 0.9999995 counts as 1. With both limits set, the first one reached ends the run.
    if (o.seconds && rt.clock().time + 1e-6 >= *o.seconds) return true;
    if (o.frames && rt.clock().frameCount >= *o.frames) return true;
    return false;
}

int runHeadless(Runtime& rt, const LaunchOptions& o, InputScript* script, Frontend* frontend) {
    std::unique_ptr<RenderBackend> offscreen;
    if (!o.screenshot.empty()) {
        // Checked before the loop, so a long run is not wasted on a picture that cannot be drawn.
        if (!frontend || !(offscreen = frontend->makeOffscreenRenderer(rt))) {
            std::fprintf(stderr, "cushion: cannot render offscreen for --screenshot\n");
            return 1;
        }
    }
    LaunchOptions limits = o;
    if (!limits.seconds && !limits.frames && !o.screenshot.empty()) limits.frames = 1;
    // An endless run is a developer's choice (a soak, a profiler), but one that looks like a
    // hang unless it says so: a replayed script does not end it either.
    if (!limits.seconds && !limits.frames)
        std::fprintf(stderr,
                     "cushion: headless with no --seconds or --frames: it runs until "
                     "stopped (Ctrl+C)\n");
    while (!rt.quitRequested() && !limitReached(rt, limits)) {
        // Events go in before the frame that should see them.
        if (script) script->feedDue(rt.clock().time);
        rt.frame(kHeadlessFrame);
    }
    if (offscreen) {
        offscreen->render();
        if (!frontend->writeScreenshot(*offscreen, o.screenshot)) {
            std::fprintf(stderr, "cushion: could not write %s\n", o.screenshot.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int runApp(Runtime& rt, const LaunchOptions& o, const std::string& startScene, Frontend* frontend) {
    std::optional<InputScript> script;
    if (!o.inputFile.empty()) {
        std::string error;
        script = InputScript::load(o.inputFile, o.height, error);
        if (!script) {
            std::fprintf(stderr, "cushion: %s\n", error.c_str());
            return 2;
        }
    }
    if (!rt.hasScene(startScene)) {
        std::fprintf(stderr, "cushion: no scene named %s\n", startScene.c_str());
        return 2;
    }
    rt.loadSceneNow(startScene);
    // Points into script, which must outlive the run.
    InputScript* replay = script ? &*script : nullptr;
    // A screenshot request takes the headless path even without --headless.
    if (o.headless || !o.screenshot.empty()) return runHeadless(rt, o, replay, frontend);
    if (!frontend) {
        std::fprintf(stderr, "cushion: no window system; try --headless or --screenshot\n");
        return 1;
    }
    return frontend->runWindow(rt, o, replay);
}

}  // namespace engine
