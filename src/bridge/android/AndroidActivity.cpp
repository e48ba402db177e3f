/*
 * Turns host calls made by name into JNI calls on one activity, after checking them against a
 * fixed table. call and ask share invoke, which does the checks, finds the Java method, converts
 * the arguments and then runs the caller's lambda for the one step that differs, the call itself.
 * runOnUiThread and showToast do their own lookups. Each path gets the environment of the current
 * thread and opens a local frame before it creates Java objects, and takes any pending exception
 * before it ends, because JNI allows very few calls while one is pending.
 */
#include "bridge/android/AndroidActivity.h"

#include <memory>
#include <string_view>

#include "bridge/android/jniSupport.h"
#include "bridge/hostMessages.h"
#include "engine/core/Log.h"

namespace {

/// The activity's methods that the bridge calls, with their Java signatures: those that answer
/// return a String, the others nothing.
struct HostMethod {
    const char* name;
    const char* signature;
};

// invoke drops a call whose name has no row here, so a new host method needs one. The signature
// serves twice: the argument and answer checks read it, and GetMethodID needs it to match the Java
// declaration exactly.
constexpr HostMethod kHostMethods[] = {
    {"initSdk", "()V"},
    {"showBanner", "()V"},
    {"hideBanner", "()V"},
    {"showInterstitial", "(I)V"},
    {"showRewardVideo", "()V"},
    {"openRank", "()V"},
    {"openReteGame", "()V"},
    {"openMoreGames", "()V"},
    {"submitScoreToRank", "(II)V"},
    {"showToastMsg", "(Ljava/lang/String;)V"},
    {"setBannerAlignType", "(I)V"},
    {"signIn", "()V"},
    {"trustedCertificatesFile", "()Ljava/lang/String;"},
};

/// The longest answer taken, in UTF-16 units: answers are paths and the like.
constexpr std::size_t kMaxAnswer = 4096;

const HostMethod* findHostMethod(std::string_view name) {
    for (const HostMethod& m : kHostMethods)
        if (name == m.name) return &m;
    return nullptr;
}

bool answersText(std::string_view signature) { return signature.ends_with(")Ljava/lang/String;"); }

/// The JNI signature letter of a boxed argument.
char signatureOf(const engine::BoxedArg& arg) {
    if (std::holds_alternative<int>(arg)) return 'I';
    if (std::holds_alternative<bool>(arg)) return 'Z';
    return 'L';
}

/// Whether `args` fit the parameter list of `signature` ("(II)V", "(Ljava/lang/String;)V").
bool argumentsFit(std::string_view signature, const std::vector<engine::BoxedArg>& args) {
    // Both sides shrink to one letter per parameter, so number, order and kind must all agree:
    // "(II)V" becomes "II", which two ints meet but an int and a bool, "IZ", do not.
    std::string wanted;
    for (std::size_t i = 1; i < signature.size() && signature[i] != ')'; ++i) {
        wanted += signature[i];
        // Jumps to the semicolon that ends the class name, so that an object type leaves a single
        // L and the letters of its name are not read as parameters.
        if (signature[i] == 'L') i = signature.find(';', i);
    }
    std::string given;
    for (const auto& arg : args) given += signatureOf(arg);
    return wanted == given;
}

/// One call's local references, freed together when it ends.
class LocalFrame {
public:
    // A thread attached from native code has no return to Java that would free its local
    // references, so without a frame they would pile up until it detaches.
    explicit LocalFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(8) == 0) {}
    ~LocalFrame() {
        // Popped only if the push worked; otherwise this would close a frame that belongs to
        // someone else.
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    bool ok() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

}  // namespace

// The reference passed in may be a local one, valid only on its thread and during its call; the
// global one can be used from the game's thread and the interface thread alike.
AndroidActivity::AndroidActivity(JNIEnv* env, jobject activity)
    : activity_(env->NewGlobalRef(activity)) {}

AndroidActivity::~AndroidActivity() {
    // The last owner may be a task that ends on the interface thread, so the environment is
    // fetched for whichever thread this runs on.
    jni::ThreadEnv thread;
    if (thread.env() && activity_) thread.env()->DeleteGlobalRef(activity_);
}

void AndroidActivity::call(const std::string& method, const std::vector<engine::BoxedArg>& args) {
    invoke(method, args, false, [this](JNIEnv* env, jmethodID id, const jvalue* values) {
        env->CallVoidMethodA(activity_, id, values);
    });
}

std::string AndroidActivity::ask(const std::string& method,
                                 const std::vector<engine::BoxedArg>& args) {
    std::string answer;
    invoke(method, args, true, [&](JNIEnv* env, jmethodID id, const jvalue* values) {
        auto text = static_cast<jstring>(env->CallObjectMethodA(activity_, id, values));
        // The exception is left pending for invoke, which logs and clears it after this lambda
        // returns; the answer stays empty.
        if (env->ExceptionCheck()) return;
        const auto utf8 = hostMessages::toUtf8(jni::units(env, text, kMaxAnswer));
        if (text && utf8)
            answer = *utf8;
        else
            engine::Log::print("android host: ", method, " answered no text");
    });
    return answer;
}

void AndroidActivity::invoke(const std::string& method, const std::vector<engine::BoxedArg>& args,
                             bool answers, const Invocation& invocation) {
    const HostMethod* host = findHostMethod(method);
    if (!host) {
        engine::Log::print("android host: no host method ", method, "; call dropped");
        return;
    }
    if (answersText(host->signature) != answers) {
        engine::Log::print("android host: ", method,
                           answers ? " answers nothing" : " answers a text", "; call dropped");
        return;
    }
    if (!argumentsFit(host->signature, args)) {
        engine::Log::print("android host: ", method, " takes ", host->signature,
                           "; call with other arguments dropped");
        return;
    }
    jni::ThreadEnv thread;
    JNIEnv* env = thread.env();
    if (!env || !activity_) {
        engine::Log::print("android host: no Java environment; ", method, " dropped");
        return;
    }
    LocalFrame frame(env);
    if (!frame.ok()) {
        engine::Log::line(jni::takeException(env, "android host: " + method));
        return;
    }

    // Taking the class from the object avoids a lookup by name, which fails for app classes on
    // native threads, and also finds methods the activity inherits.
    jclass cls = env->GetObjectClass(activity_);
    jmethodID id = env->GetMethodID(cls, host->name, host->signature);
    if (!id) {
        engine::Log::line(jni::takeException(env, "android host: the activity lacks " + method));
        return;
    }
    // One jvalue per argument in the same order. argumentsFit has already matched the kinds to the
    // signature, which matters because the JNI call reads these unions by the signature without
    // checking them.
    std::vector<jvalue> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const int* n = std::get_if<int>(&args[i])) values[i].i = *n;
        if (const bool* b = std::get_if<bool>(&args[i])) values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        if (const std::string* s = std::get_if<std::string>(&args[i])) {
            values[i].l = jni::newString(env, *s);
            if (!values[i].l) {
                engine::Log::line(jni::takeException(env, "android host: " + method));
                return;
            }
        }
    }
    // Runs before this function returns, so the lambdas may capture their caller's locals by
    // reference, and the strings made above are still held by the frame.
    invocation(env, id, values.data());
    if (const std::string failure = jni::takeException(env, "android host: " + method + " threw");
        !failure.empty())
        engine::Log::line(failure);
}

void AndroidActivity::runOnUiThread(std::function<void()> task) {
    jni::ThreadEnv thread;
    JNIEnv* env = thread.env();
    jclass taskClass = jni::nativeTaskClass();
    if (!env || !activity_ || !taskClass || !task) {
        engine::Log::line("android host: runOnUiThread without a Java environment; task dropped");
        return;
    }
    LocalFrame frame(env);
    if (!frame.ok()) {
        engine::Log::line(jni::takeException(env, "android host: runOnUiThread"));
        return;
    }
    // The Java task owns the native one from here until it runs (NativeTask.run frees it),
    // and the native one owns this activity.
    auto owned = std::make_unique<std::function<void()>>(
        [self = weak_from_this().lock(), task = std::move(task)] { task(); });
    // The task's address travels as a Java long, which NativeTask.run casts back to the same
    // function type. Until the release below, each early return still frees the task through
    // `owned`.
    jmethodID make = env->GetMethodID(taskClass, "<init>", "(J)V");
    jobject runnable =
        make ? env->NewObject(taskClass, make, reinterpret_cast<jlong>(owned.get())) : nullptr;
    if (!runnable) {
        engine::Log::line(jni::takeException(env, "android host: runOnUiThread"));
        return;
    }
    jclass cls = env->GetObjectClass(activity_);
    jmethodID post = env->GetMethodID(cls, "runOnUiThread", "(Ljava/lang/Runnable;)V");
    if (!post) {
        engine::Log::line(
            jni::takeException(env, "android host: the activity lacks runOnUiThread"));
        return;
    }
    // Must come before the call: on the interface thread Android runs the task at once, and from
    // another thread it may run before the call returns. NativeTask.run would then have freed it
    // already, and `owned` would free it a second time.
    owned.release();
    env->CallVoidMethod(activity_, post, runnable);
    if (const std::string failure = jni::takeException(env, "android host: runOnUiThread threw");
        !failure.empty())
        engine::Log::line(failure);
}

void AndroidActivity::showToast(const std::string& text, int length) {
    jni::ThreadEnv thread;
    JNIEnv* env = thread.env();
    jclass toast = jni::toastClass();
    if (!env || !activity_ || !toast) {
        jni::platformLog("android host: no toast class; toast dropped");
        return;
    }
    LocalFrame frame(env);
    if (!frame.ok()) {
        jni::platformLog(jni::takeException(env, "android host: showToast"));
        return;
    }
    jmethodID makeText = env->GetStaticMethodID(
        toast, "makeText",
        "(Landroid/content/Context;Ljava/lang/CharSequence;I)Landroid/widget/Toast;");
    // From here each step runs only if the one before gave a result, so a failure falls through to
    // the single exception check at the end and no further lookup is made with an exception
    // pending.
    jmethodID show = makeText ? env->GetMethodID(toast, "show", "()V") : nullptr;
    jstring message = show ? jni::newString(env, text) : nullptr;
    jobject shown =
        message ? env->CallStaticObjectMethod(toast, makeText, activity_, message, jint(length))
                : nullptr;
    if (shown && !env->ExceptionCheck()) env->CallVoidMethod(shown, show);
    // The toast runs on the interface thread: its failures go to the platform log.
    if (const std::string failure = jni::takeException(env, "android host: showToast");
        !failure.empty())
        jni::platformLog(failure);
}
