#include "engine/app/App.h"
#include "engine/core/Random.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "scenes/GameSetup.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = engine::parseCommandLine(argc, argv, exitCode);
    if (!options) return exitCode;
    if (options->seed) engine::Random::seed(*options->seed);

    engine::Runtime::Config config;
    config.screenWidth = options->width;
    config.screenHeight = options->height;
    config.prefsPath = options->prefsPath.empty() ? engine::defaultPrefsPath() : options->prefsPath;
    engine::Runtime rt(config);

    registerGame(*options);
    engine::sdl::SdlFrontend frontend;
    return engine::runApp(rt, *options, startScene(*options), &frontend);
}
