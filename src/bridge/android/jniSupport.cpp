/*
 * Keeps the process-wide JNI state in three globals and wraps the raw calls around it. `load` has
 * to run first: it stores the VM that ThreadEnv asks for an environment, and the class references
 * that the getters hand out. Text from Java passes through `units` and then hostMessages::toUtf8;
 * text for Java passes through hostMessages::toUtf16 inside `newString`. `takeException` turns a
 * pending Java exception into text, so that a caller can log it and go on using JNI.
 */
#include "bridge/android/jniSupport.h"

#include <cstdio>
#include <vector>

#include "bridge/hostMessages.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace jni {

namespace {

JavaVM* gVm = nullptr;
jclass gNativeTask = nullptr;
jclass gToast = nullptr;

/// The phone's jni.h takes JNIEnv** here, the desktop JDK's void**.
template <class Vm>
jint attachCurrentThread(Vm* vm, JNIEnv** env) {
    if constexpr (requires { vm->AttachCurrentThread(env, nullptr); })
        return vm->AttachCurrentThread(env, nullptr);
    else
        return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
}

// FindClass gives a local reference, which ends with the current native call, so a global one is
// made for use from later calls and other threads.
jclass globalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) {
        const std::string why = takeException(env, name);
        platformLog("android binding: class " + std::string(name) + " not found (" + why + ")");
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

}  // namespace

JavaVM* vm() { return gVm; }
jclass nativeTaskClass() { return gNativeTask; }
jclass toastClass() { return gToast; }

// Only the task class decides the result; without the toast class `toastClass()` just stays null.
// A second call keeps the references already made instead of leaking them.
bool load(JavaVM* vm, JNIEnv* env) {
    gVm = vm;
    if (!gNativeTask) gNativeTask = globalClass(env, "com/cushion/game/NativeTask");
    if (!gToast) gToast = globalClass(env, "android/widget/Toast");
    return gNativeTask != nullptr;
}

ThreadEnv::ThreadEnv() {
    if (!gVm) return;
    void* current = nullptr;
    const jint state = gVm->GetEnv(&current, JNI_VERSION_1_6);
    if (state == JNI_OK) {
        // The thread was attached by someone else, so `attached_` stays false and the destructor
        // leaves it attached.
        env_ = static_cast<JNIEnv*>(current);
    } else if (state == JNI_EDETACHED) {
        JNIEnv* env = nullptr;
        if (attachCurrentThread(gVm, &env) != JNI_OK) return;
        env_ = env;
        attached_ = true;
    }
}

ThreadEnv::~ThreadEnv() {
    if (attached_) gVm->DetachCurrentThread();
}

void platformLog(std::string_view line) {
#ifdef __ANDROID__
    // A string_view need not end in a NUL, so the precision bounds what is read.
    __android_log_print(ANDROID_LOG_WARN, "cushion", "%.*s", int(line.size()), line.data());
#else
    // One write per line, so lines from several threads never mix.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
#endif
}

std::string takeException(JNIEnv* env, std::string_view what) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return {};
    // Must come before the lookups below, since JNI forbids most calls while an exception is
    // pending.
    env->ExceptionClear();
    std::string text = "unknown exception";
    if (jclass throwable = env->FindClass("java/lang/Throwable")) {
        jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
        if (toString) {
            auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            // The exception's own toString may throw as well; the text then stays "unknown
            // exception".
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
            } else if (description) {
                text = hostMessages::toUtf8(units(env, description, 500))
                           .value_or("an exception whose text is not valid");
                env->DeleteLocalRef(description);
            }
        }
        env->DeleteLocalRef(throwable);
    }
    // A failed FindClass or GetMethodID above leaves a new exception pending.
    env->ExceptionClear();
    env->DeleteLocalRef(thrown);
    return std::string(what) + ": " + text;
}

jstring newString(JNIEnv* env, std::string_view utf8) {
    const std::u16string text = hostMessages::toUtf16(utf8);
    // jchar is an integer type, not char16_t, and libc++ has no strings of it.
    const std::vector<jchar> units(text.begin(), text.end());
    const jchar none = 0;  // an empty text still needs a buffer
    return env->NewString(units.empty() ? &none : units.data(), jsize(units.size()));
}

std::u16string units(JNIEnv* env, jstring text, std::size_t maxLength) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    const jsize taken = std::size_t(length) > maxLength ? jsize(maxLength) : length;
    if (taken <= 0) return {};
    std::vector<jchar> buffer(static_cast<std::size_t>(taken));
    env->GetStringRegion(text, 0, taken, buffer.data());
    return std::u16string(buffer.begin(), buffer.end());
}

}  // namespace jni
