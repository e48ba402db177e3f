#pragma once

#include <jni.h>

#include <string>
#include <string_view>

/// What the Android binding shares: the VM, the classes it caches while a Java thread that
/// sees the app's classes is at hand, and the JNI chores every call repeats.
namespace jni {

/// Caches the VM and the classes the binding needs. Runs when the library is loaded
/// (JNI_OnLoad), on a Java thread that sees the app's classes: threads the game attaches
/// later only see the system's. False (logged) when the app's classes are missing.
bool load(JavaVM* vm, JNIEnv* env);
JavaVM* vm();
/// Global references made by `load`; null when the class could not be found.
jclass nativeTaskClass();
jclass toastClass();

/// The calling thread's JNI environment, attaching the thread for this object's life when it
/// was not attached yet. `env()` is null when that failed.
class ThreadEnv {
public:
    ThreadEnv();
    ~ThreadEnv();
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;
    JNIEnv* env() const { return env_; }

private:
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

/// Where a line goes from threads other than the game's: the platform log (logcat on the
/// phone, standard error elsewhere). The engine log belongs to the main thread.
void platformLog(std::string_view line);

/// When a Java exception is pending: clears it and returns "<what>: <the exception>";
/// empty otherwise. The game never sees the exception itself.
std::string takeException(JNIEnv* env, std::string_view what);

/// A Java string with the game's UTF-8 text (malformed bytes become U+FFFD); null when
/// the VM is out of memory (the exception is then pending).
jstring newString(JNIEnv* env, std::string_view utf8);
/// The first `maxLength` UTF-16 units of a Java string (all of a shorter one); empty for null.
std::u16string units(JNIEnv* env, jstring text, std::size_t maxLength);

}  // namespace jni
