/*
 * Static services that forward to whichever Runtime is current when they are called, so the
 * activity, language, URL opener and quit request belong to that runtime and no state is kept
 * here.
 */
#include "engine/platform/Platform.h"

#include <SDL.h>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"

namespace engine {

HostActivity* Platform::currentActivity() { return Runtime::current().activity.get(); }

void Platform::setActivity(std::shared_ptr<HostActivity> activity) {
    Runtime::current().activity = std::move(activity);
}

void Platform::sendMessage(const std::string& object, const std::string& method) {
    Runtime::current().postMessage(object, method);
}

std::string Platform::systemLanguage() { return Runtime::current().systemLanguage; }

void Platform::setSystemLanguage(std::string language) {
    Runtime::current().systemLanguage = std::move(language);
}

bool Platform::openURL(const std::string& url) {
    // Only web addresses leave the game; anything else could start a local program.
    if (url.rfind("https://", 0) != 0) {
        Log::print("openURL: refused ", url, " (only https addresses open)");
        return false;
    }
    // An installed opener replaces SDL and its answer is returned unchanged; it runs after the
    // check above.
    auto& opener = Runtime::current().urlOpener;
    if (opener) return opener(url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::print("openURL: could not open ", url, ": ", SDL_GetError());
        return false;
    }
    return true;
}

void Platform::setUrlOpener(std::function<bool(const std::string&)> opener) {
    Runtime::current().urlOpener = std::move(opener);
}

void Platform::quit() { Runtime::current().requestQuit(); }
bool Platform::quitRequested() { return Runtime::current().quitRequested(); }

}  // namespace engine
