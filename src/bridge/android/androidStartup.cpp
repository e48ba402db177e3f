#include "bridge/android/androidStartup.h"

#include <exception>
#include <memory>
#include <string>

#include "bridge/android/AndroidActivity.h"
#include "bridge/android/jniSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#ifdef __ANDROID__
#include <SDL_system.h>
#endif

namespace androidStartup {

bool installHost(JNIEnv* env, jobject activity) {
    if (!env || !activity) {
        engine::Log::line("android start-up: no activity; the game runs without a host");
        return false;
    }
    if (!jni::vm()) {
        engine::Log::line(
            "android start-up: the binding is not loaded; the game runs without a host");
        return false;
    }
    engine::Platform::setActivity(std::make_shared<AndroidActivity>(env, activity));
    return true;
}

#ifdef __ANDROID__
bool installSdlHost() {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    const bool installed = installHost(env, activity);
    if (env && activity) env->DeleteLocalRef(activity);
    return installed;
}
#endif

}  // namespace androidStartup

#ifdef __ANDROID__
/// The game's main (src/main.cpp, renamed by the Android build).
int cushionMain(int argc, char** argv);

/// SDL's glue calls this from a Java thread (SDLActivity.nativeRunMain): no C++ exception may
/// leave it, or it would unwind into the Java frames below.
extern "C" JNIEXPORT int SDL_main(int argc, char** argv) {
    try {
        return cushionMain(argc, argv);
    } catch (const std::exception& e) {
        jni::platformLog(std::string("the game stopped on an error: ") + e.what());
    } catch (...) {
        jni::platformLog("the game stopped on an error");
    }
    return 1;
}
#endif
