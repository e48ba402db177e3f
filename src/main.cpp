#include <cstdio>
#include <random>

#include "engine/app/App.h"
#include "engine/core/Random.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "scenes/GameSetup.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = engine::parseCommandLine(argc, argv, exitCode);
    if (!options) return exitCode;
    // Without --seed every launch racks and plays differently, as a real table does.
    engine::Random::seed(options->seed ? *options->seed : std::random_device{}());

    engine::Runtime::Config config;
    config.screenWidth = options->width;
    config.screenHeight = options->height;
    config.prefsPath = options->prefsPath.empty() ? engine::defaultPrefsPath() : options->prefsPath;
    engine::Runtime rt(config);
    // Two games on one store would each save over the other's progress.
    if (rt.prefs().inUseElsewhere()) {
        std::fprintf(stderr,
                     "cushion: %s is in use by another Cushion; close that one first, or give this "
                     "one its own --prefs FILE\n",
                     rt.prefs().path().c_str());
        return 1;
    }

    registerGame(*options);
    engine::sdl::SdlFrontend frontend;
    return engine::runApp(rt, *options, startScene(*options), &frontend);
}
