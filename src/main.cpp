#include <csignal>
#include <cstdio>
#include <random>

#include "autoplay/Skill.h"
#include "autoplay/autoplayLevel.h"
#include "engine/app/App.h"
#include "engine/core/Random.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/PictureCache.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "online/OnlineSession.h"
#include "scenes/GameSetup.h"
#include "screen/playOnlineMatch.h"

int main(int argc, char** argv) {
    // A write to a link the server has closed must be an error to handle, not the end of
    // the game.
    std::signal(SIGPIPE, SIG_IGN);
    int exitCode = 0;
    auto options = engine::parseCommandLine(argc, argv, exitCode);
    if (!options) return exitCode;
    // Without --seed every launch racks and plays differently, as a real table does.
    engine::Random::seed(options->seed ? *options->seed : std::random_device{}());
    std::optional<Skill> autoplay;
    if (!options->autoplay.empty() && !(autoplay = Skill::preset(options->autoplay))) {
        std::fprintf(stderr,
                     "cushion: --autoplay: no skill named %s (try beginner, casual or expert)\n",
                     options->autoplay.c_str());
        return 2;
    }

    engine::Runtime::Config config;
    config.screenWidth = options->width;
    config.screenHeight = options->height;
    // An autoplayed game keeps its progress in memory: it is a measurement, many run at
    // once, and its roll-outs (copies of the process) must never write to a file. An online
    // match's autoplayer makes no copies, and may be given a file (--prefs).
    config.prefsPath = autoplay                     ? options->prefsPath
                       : options->prefsPath.empty() ? engine::defaultPrefsPath()
                                                    : options->prefsPath;
    // Pictures painted by an earlier launch are read back instead of painted again. An
    // autoplayed game paints its own: its roll-outs are copies of the process.
    if (!autoplay) engine::PictureCache::open(engine::defaultPictureCacheFolder());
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
    const bool onlineMatch = !options->invite.empty() || options->accept;
    if (!options->server.empty())
        OnlineSession::signInFromCommandLine(
            options->server, options->account, options->passwordFile,
            options->headless || !options->screenshot.empty() || onlineMatch);
    if (onlineMatch) {
        engine::sdl::SdlFrontend frontend;
        return playOnlineMatch(rt, *options, autoplay, frontend);
    }
    if (autoplay) {
        startScene(*options);  // chooses the level as the level map would
        return autoplayLevel(rt, *options, *autoplay);
    }
    engine::sdl::SdlFrontend frontend;
    return engine::runApp(rt, *options, startScene(*options), &frontend);
}
