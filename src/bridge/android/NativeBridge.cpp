// The game's native methods for the Java side (com.cushion.game.NativeBridge and NativeTask),
// and the library's load hook that registers them.

#include <jni.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "bridge/android/jniSupport.h"
#include "bridge/hostMessages.h"

namespace {
/// Caches what the binding needs and registers the native methods; JNI_VERSION_1_6 or JNI_ERR.
jint registerNatives(JavaVM* vm);
}  // namespace

extern "C" {

/// NativeBridge.sendMessage(object, method), from any Java thread: checked here, then queued
/// for the game's main thread. Nothing of it runs on the calling thread.
JNIEXPORT void JNICALL Java_com_cushion_game_NativeBridge_sendMessage(JNIEnv* env, jclass,
                                                                      jstring object,
                                                                      jstring method) {
    if (!object || !method) {
        jni::platformLog("host message dropped: a name is missing");
        return;
    }
    // No C++ exception may cross into the Java caller (out of memory is the one possible).
    try {
        // One unit more than a name may have, so that a longer one is seen and refused.
        const std::size_t limit = hostMessages::kMaxNameLength + 1;
        const auto objectName = jni::units(env, object, limit);
        const auto methodName = jni::units(env, method, limit);
        if (const auto dropped = hostMessages::deliver(objectName, methodName))
            jni::platformLog(*dropped);
    } catch (const std::exception& e) {
        jni::platformLog(std::string("host message dropped: ") + e.what());
    } catch (...) {
        jni::platformLog("host message dropped");
    }
}

/// NativeTask.run(task), on the interface thread: runs the game's task once and frees it.
JNIEXPORT void JNICALL Java_com_cushion_game_NativeTask_run(JNIEnv*, jclass, jlong task) {
    std::unique_ptr<std::function<void()>> owned(reinterpret_cast<std::function<void()>*>(task));
    if (!owned || !*owned) return;
    // No C++ exception may cross into the Java frames below.
    try {
        (*owned)();
    } catch (const std::exception& e) {
        jni::platformLog(std::string("native task failed: ") + e.what());
    } catch (...) {
        jni::platformLog("native task failed");
    }
}

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    try {
        return registerNatives(vm);
    } catch (...) {
        jni::platformLog("android binding: loading failed");
        return JNI_ERR;
    }
}

}  // extern "C"

namespace {

jint registerNatives(JavaVM* vm) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    JNIEnv* jenv = static_cast<JNIEnv*>(env);
    if (!jni::load(vm, jenv)) return JNI_ERR;

    // Registered by hand: the game's threads cannot look the app's classes up by name later.
    struct Natives {
        const char* cls;
        JNINativeMethod method;
    };
    const Natives natives[] = {
        {"com/cushion/game/NativeBridge",
         {const_cast<char*>("sendMessage"),
          const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
          reinterpret_cast<void*>(&Java_com_cushion_game_NativeBridge_sendMessage)}},
        {"com/cushion/game/NativeTask",
         {const_cast<char*>("run"), const_cast<char*>("(J)V"),
          reinterpret_cast<void*>(&Java_com_cushion_game_NativeTask_run)}},
    };
    for (const Natives& n : natives) {
        jclass cls = jenv->FindClass(n.cls);
        const bool registered = cls && jenv->RegisterNatives(cls, &n.method, 1) == JNI_OK;
        if (cls) jenv->DeleteLocalRef(cls);
        if (!registered) {
            jni::platformLog(jni::takeException(jenv, std::string("registering ") + n.cls));
            return JNI_ERR;
        }
    }
    return JNI_VERSION_1_6;
}

}  // namespace
