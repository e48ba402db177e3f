// The Android host binding against a real Java VM: a fake activity compiled with the build
// records the calls it gets and answers a rewarded video from a Java thread of its own. The
// VM runs with -Xcheck:jni, and every test fails on any warning the checker prints.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/GameSdkQuarn.h"
#include "bridge/android/AndroidActivity.h"
#include "bridge/android/androidStartup.h"
#include "bridge/hostMessages.h"
#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "frontend/QuitGame.h"

// Called by hand in `vmEnv`, because the binding is linked into this program and no Java code
// loads it.
extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

using engine::Log;
using engine::LogCapture;
using engine::Platform;
using Lines = std::vector<std::string>;

namespace {

/// Everything the VM prints (the -Xcheck:jni warnings among it); a failing test shows it.
struct VmOutput {
    // Guards `text`, since the VM may print from whichever of its threads has something to say.
    std::mutex mutex;
    std::string text;
};

// Built on first call, so the hook has a place to write even while the VM is still starting.
VmOutput& vmOutput() {
    static VmOutput output;
    return output;
}

// Stands in for the VM's own vfprintf and keeps its contract by returning the length, or a
// negative number on failure, when nothing is added to the text.
jint JNICALL captureVmOutput(FILE*, const char* format, va_list args) {
    va_list copy;
    // Measuring uses up a va_list, so the first pass works on a copy and leaves `args` for the
    // second.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(n > 0 ? std::size_t(n) : 0, '\0');
    // The extra 1 is for the terminating zero vsnprintf writes, which lands on the string's own
    // terminator.
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    std::lock_guard lock(vmOutput().mutex);
    vmOutput().text += line;
    return n;
}

/// The one VM of this process, made on first use with the binding loaded into it.
JNIEnv* vmEnv() {
    // The VM is never destroyed, because a process cannot count on creating a second one. A failed
    // start is remembered as null and not tried again, so each later test stops in `SetUp`. The
    // pointer belongs to the thread that made the first call, so only the test thread may use it.
    static JNIEnv* env = [] {
        std::string classPath = std::string("-Djava.class.path=") + CUSHION_JNI_CLASSES;
        JavaVMOption options[3] = {};
        options[0].optionString = const_cast<char*>("-Xcheck:jni");
        options[1].optionString = classPath.data();
        options[2].optionString = const_cast<char*>("vfprintf");
        options[2].extraInfo = reinterpret_cast<void*>(&captureVmOutput);
        // JNI_FALSE makes the VM refuse to start on an option it does not know, rather than run
        // without the checker or the print hook.
        JavaVMInitArgs args{JNI_VERSION_10, 3, options, JNI_FALSE};
        JavaVM* vm = nullptr;
        void* created = nullptr;
        if (JNI_CreateJavaVM(&vm, &created, &args) != JNI_OK) return static_cast<JNIEnv*>(nullptr);
        // What System.loadLibrary does on the phone.
        if (JNI_OnLoad(vm, nullptr) != JNI_VERSION_1_6) return static_cast<JNIEnv*>(nullptr);
        return static_cast<JNIEnv*>(created);
    }();
    return env;
}

// Reads UTF-16 units because GetStringUTFChars gives Java's modified UTF-8, in which an emoji
// becomes two three-byte surrogates and would not equal the literals in the tests. Text that
// `toUtf8` turns down shows as "<bad>".
std::string utf8(JNIEnv* env, jstring s) {
    const jsize n = env->GetStringLength(s);
    std::vector<jchar> buffer(static_cast<std::size_t>(n));
    env->GetStringRegion(s, 0, n, buffer.data());
    return hostMessages::toUtf8(std::u16string(buffer.begin(), buffer.end())).value_or("<bad>");
}

// Passing a length lets U+0000 and lone surrogates through unchanged, which the test of rejected
// messages depends on. NewStringUTF would end at the zero.
jstring javaString(JNIEnv* env, std::u16string_view units) {
    std::vector<jchar> buffer(units.begin(), units.end());
    return env->NewString(buffer.data(), jsize(buffer.size()));
}

/// Authorities of no one's, valid for a century, as `openssl req -x509` writes them.
const char* const kAlpha = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATegAwIBAgIUDSsI6X/KU/d6EWqbxRP07T44z4owCgYIKoZIzj0EAwIw
HTEbMBkGA1UEAwwSQ3VzaGlvbiBUZXN0IEFscGhhMCAXDTI2MTIyNTExMzY0NVoY
DzIxMjYxMjAxMTEzNjQ1WjAdMRswGQYDVQQDDBJDdXNoaW9uIFRlc3QgQWxwaGEw
WTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAATM6/D8Il6jF060/nLm4mxC+pxiHHmL
tQCY9eVA9iVdFvAS5eCQjafBB5yLhEcn75a/68f1X0a+uj1ztz+dwgANo1MwUTAd
BgNVHQ4EFgQU9gBd8v88GYcSliVi6abEjxWnPNEwHwYDVR0jBBgwFoAU9gBd8v88
GYcSliVi6abEjxWnPNEwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBE
AiBQ/CLvtW4Pqfi8s1VutL6TYScQjq7y6xwFVswLIOELkAIgUyaX2Bpc9tmO03IH
XwRCtEwMCRx/NjKTlYHrYR7LpME=
-----END CERTIFICATE-----
)";
// Like the other two, this text ends with a newline, so two of them joined form exactly the file
// the authorities test compares with.
const char* const kBeta = R"(-----BEGIN CERTIFICATE-----
MIIBjzCCATWgAwIBAgIUZXyy970LgBvGmWdEPOxlOYh0KQgwCgYIKoZIzj0EAwIw
HDEaMBgGA1UEAwwRQ3VzaGlvbiBUZXN0IEJldGEwIBcNMjYxMjI1MTEzNjQ1WhgP
MjEyNjEyMDExMTM2NDVaMBwxGjAYBgNVBAMMEUN1c2hpb24gVGVzdCBCZXRhMFkw
EwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEZBuGSbC0PXbiThG0CuAno40ZaUtlqJwo
r7DVNVfw0VQ7JsGk/fLRjHydjnjPpQ6X8iTDskjWVYXiFQx5m5iP86NTMFEwHQYD
VR0OBBYEFETJFaKuU4G8mJ4X9uy9fbDu7Fb2MB8GA1UdIwQYMBaAFETJFaKuU4G8
mJ4X9uy9fbDu7Fb2MA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIh
AJxDOh4zsfEVLLg+owpJo0z7jAEHJnO7nEJt+4L/xsE6AiB+p203RTbirD3rI6Uq
BpRTslgkb4e3uclIaWX/O70lRg==
-----END CERTIFICATE-----
)";
const char* const kGamma = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATegAwIBAgIUbMftSMQ7gqZPRcDkPQF5Rt9coiwwCgYIKoZIzj0EAwIw
HTEbMBkGA1UEAwwSQ3VzaGlvbiBUZXN0IEdhbW1hMCAXDTI2MTIyNTExMzY0NVoY
DzIxMjYxMjAxMTEzNjQ1WjAdMRswGQYDVQQDDBJDdXNoaW9uIFRlc3QgR2FtbWEw
WTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAASyhSAQo1Ko4YXx03GoddzOgRasWzk0
mKPukCoDqwJfYqWMJcorgUtc7ivbL2twptUVKxw8BLLXL4UWp7jOOBvPo1MwUTAd
BgNVHQ4EFgQUyCcsbO4yc+N/IahVL0AaQ1bXF3AwHwYDVR0jBBgwFoAUyCcsbO4y
c+N/IahVL0AaQ1bXF3AwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBE
AiAX1kvP6sBjGRgj1xLRu/2xIvXViicJfp1gIgCZesBGRAIgQnz26oTqANhnKx6c
4Y7hg8FKxSCv4o1/e3H8OILlZso=
-----END CERTIFICATE-----
)";

// A file that cannot be opened reads as an empty string, so tests check the path first.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own runtime and fake activity on the one shared VM, with the fake installed
// as host. `TearDown` also judges the VM's output, so a test can pass its own checks and still
// fail on a JNI warning.
class JniBinding : public testing::Test {
protected:
    void SetUp() override {
        env = vmEnv();
        ASSERT_NE(env, nullptr) << "no Java VM";
        // The test thread never returns to Java: each test's local references go with it.
        ASSERT_EQ(env->PushLocalFrame(64), JNI_OK);
        {
            // Drops what the VM printed earlier, its start-up included, so that `TearDown` judges
            // this test alone.
            std::lock_guard lock(vmOutput().mutex);
            vmOutput().text.clear();
        }
        Log::setEcho(false);
        // The runtime has to exist before `installHost`, since `installed` looks for the host in
        // the current runtime.
        rt = std::make_unique<engine::Runtime>(engine::Runtime::Config{});
        fakeClass = env->FindClass("com/cushion/game/FakeActivity");
        ASSERT_NE(fakeClass, nullptr);
        fake = env->NewObject(fakeClass, env->GetMethodID(fakeClass, "<init>", "()V"));
        ASSERT_NE(fake, nullptr);
        ASSERT_TRUE(androidStartup::installHost(env, fake));
        activity = installed();
        ASSERT_NE(activity, nullptr);
        mainThread = std::this_thread::get_id();
    }

    // The order matters: first the Java senders finish, then the interface thread's tasks run out,
    // and then the activity is finished. Only after that do the host and the runtime go, so no
    // sender started by the fake is left to meet a runtime in the middle of its teardown.
    void TearDown() override {
        joinSenders();
        callFake("drainUiThread");
        callFake("finish");
        activity.reset();
        rt.reset();
        Log::setEcho(true);
        env->DeleteLocalRef(fake);
        env->DeleteLocalRef(fakeClass);
        // Asked before the frame is popped, so an exception left pending by the test fails it here
        // instead of spilling into the next one.
        EXPECT_FALSE(env->ExceptionCheck());
        // Pairs with the PushLocalFrame in `SetUp` and frees every local reference the test still
        // held.
        env->PopLocalFrame(nullptr);
        std::lock_guard lock(vmOutput().mutex);
        EXPECT_EQ(vmOutput().text.find("WARNING"), std::string::npos) << vmOutput().text;
        EXPECT_EQ(vmOutput().text.find("FATAL"), std::string::npos) << vmOutput().text;
    }

    // A fatal assertion leaves just the helper it stands in, so after a failing call `TearDown`
    // still goes through its remaining steps.
    void callFake(const char* method) { callOn(fake, method); }
    /// Calls an android.app.Activity method of the stand-in without arguments on `target`.
    void callOn(jobject target, const char* method) {
        // The method ID comes from `fakeClass` even when `target` is of another class. JNI allows
        // that only for a method both inherit from a common parent.
        env->CallVoidMethod(target, env->GetMethodID(fakeClass, method, "()V"));
        ASSERT_FALSE(env->ExceptionCheck()) << method;
    }
    void joinSenders() { callFake("joinSenders"); }
    /// Puts `pem` into the fake's store of trusted authorities, or takes `alias` out of it.
    void trust(const char* alias, const char* pem) {
        jstring a = env->NewStringUTF(alias);
        jstring p = env->NewStringUTF(pem);
        env->CallVoidMethod(
            fake, env->GetMethodID(fakeClass, "trust", "(Ljava/lang/String;Ljava/lang/String;)V"),
            a, p);
        ASSERT_FALSE(env->ExceptionCheck()) << alias;
        env->DeleteLocalRef(a);
        env->DeleteLocalRef(p);
    }
    void distrust(const char* alias) {
        jstring a = env->NewStringUTF(alias);
        env->CallVoidMethod(fake, env->GetMethodID(fakeClass, "distrust", "(Ljava/lang/String;)V"),
                            a);
        ASSERT_FALSE(env->ExceptionCheck()) << alias;
        env->DeleteLocalRef(a);
    }
    /// The lines the Java side wrote to the stand-in of the phone's log since the last call.
    Lines javaLog() {
        jclass logClass = env->FindClass("android/util/Log");
        jobject lines = env->GetStaticObjectField(
            logClass, env->GetStaticFieldID(logClass, "lines", "Ljava/util/List;"));
        jclass listClass = env->FindClass("java/util/List");
        jmethodID toArray = env->GetMethodID(listClass, "toArray", "()[Ljava/lang/Object;");
        jmethodID clear = env->GetMethodID(listClass, "clear", "()V");
        auto array = static_cast<jobjectArray>(env->CallObjectMethod(lines, toArray));
        // With an exception pending, JNI permits few calls besides releasing references, so the
        // list is not cleared then; `stringsFrom` reports the exception and clears it.
        if (!env->ExceptionCheck()) env->CallVoidMethod(lines, clear);
        env->DeleteLocalRef(lines);
        env->DeleteLocalRef(listClass);
        env->DeleteLocalRef(logClass);
        return stringsFrom(array);
    }

    // Takes over `array` and releases it, so callers must not use it afterwards. A pending
    // exception or a null array fails the test and gives an empty list, and the exception is
    // cleared so that later JNI calls stay legal.
    Lines stringsFrom(jobjectArray array) {
        Lines out;
        if (env->ExceptionCheck() || !array) {
            ADD_FAILURE() << "the fake threw";
            env->ExceptionClear();
            return out;
        }
        for (jsize i = 0; i < env->GetArrayLength(array); ++i) {
            auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
            out.push_back(utf8(env, s));
            // Released inside the loop, because a long list would otherwise outgrow the 64
            // references the frame was made for, and the checker warns about that.
            env->DeleteLocalRef(s);
        }
        env->DeleteLocalRef(array);
        return out;
    }
    Lines recorded() {
        jmethodID m = env->GetMethodID(fakeClass, "recorded", "()[Ljava/lang/String;");
        return stringsFrom(static_cast<jobjectArray>(env->CallObjectMethod(fake, m)));
    }
    Lines toasts() {
        // Asked of the class and not of an object, so toasts can be read after a run has ended or
        // when another activity showed them. Tests look at the last entries, as the list is not
        // tied to one activity.
        jmethodID m = env->GetStaticMethodID(fakeClass, "toasts", "()[Ljava/lang/String;");
        return stringsFrom(static_cast<jobjectArray>(env->CallStaticObjectMethod(fakeClass, m)));
    }
    /// Sends a message from a Java thread of the fake and waits until it was handed over.
    void sendFromJava(std::u16string_view object, std::u16string_view method) {
        jstring o = javaString(env, object);
        jstring m = javaString(env, method);
        env->CallVoidMethod(
            fake, env->GetMethodID(fakeClass, "send", "(Ljava/lang/String;Ljava/lang/String;)V"), o,
            m);
        ASSERT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(o);
        env->DeleteLocalRef(m);
        // Waiting here means the message has been handed over on return, but the game does not act
        // on it before the next `frame`.
        joinSenders();
    }
    void frame() { rt->frame(1.f / 60.f); }

    // Null when no host is installed or when the host is not an `AndroidActivity`.
    static std::shared_ptr<AndroidActivity> installed() {
        return std::dynamic_pointer_cast<AndroidActivity>(engine::Runtime::current().activity);
    }
    /// Ends this run and starts the next one, as SDL's glue does when Android recreates the
    /// activity; `activity` is the test's hold on the old host, if it wants one.
    void nextRun() {
        // The old runtime must be gone before the new one is built. Assigning directly would
        // construct the second while the first was still alive.
        rt.reset();
        rt = std::make_unique<engine::Runtime>(engine::Runtime::Config{});
    }
    /// A new Java object of `cls` made with its constructor without arguments.
    jobject make(const char* cls) {
        jclass c = env->FindClass(cls);
        // A fatal assertion is not possible in a function that returns a value, so a missing class
        // is recorded here and callers check the result for null.
        EXPECT_NE(c, nullptr) << cls;
        jobject o = c ? env->NewObject(c, env->GetMethodID(c, "<init>", "()V")) : nullptr;
        env->DeleteLocalRef(c);
        return o;
    }

    JNIEnv* env = nullptr;
    std::unique_ptr<engine::Runtime> rt;
    // Lives as long as the fixture and so spans the runs of a test that calls `nextRun`; such a
    // test clears it to tell the runs apart.
    LogCapture log;
    jclass fakeClass = nullptr;
    jobject fake = nullptr;
    // Shared ownership keeps a host alive past its runtime. Tests in which the host must end with
    // its run reset this first.
    std::shared_ptr<AndroidActivity> activity;
    std::thread::id mainThread;
};

// Two calls change their name on the way: `showGameMessage` arrives as showToastMsg and
// `initGameSdk` as initSdk. The alignment travels as its number, 4, and the emoji checks a
// character that takes two UTF-16 units.
TEST_F(JniBinding, HostCallsReachTheActivityByNameWithTheirArguments) {
    GameSdkQuarn& sdk = GameSdkQuarn::instance();
    sdk.showBanner();
    sdk.hideBanner();
    sdk.showInterstitial(0);
    sdk.openRank();
    sdk.openReteGame();
    sdk.submitScoreToRank(2, 1500);
    sdk.showGameMessage("金币不足 🎱");
    sdk.setBannerAlignType(BannerAlignType::bannerAlignTopLeft);
    sdk.initGameSdk();
    EXPECT_EQ(recorded(),
              (Lines{"showBanner()", "hideBanner()", "showInterstitial(0)", "openRank()",
                     "openReteGame()", "submitScoreToRank(2, 1500)", "showToastMsg(金币不足 🎱)",
                     "setBannerAlignType(4)", "initSdk()"}));
}

// The call is recorded before it throws, so it did reach Java. Had the exception stayed pending,
// the `showBanner` after it would have been an illegal JNI call.
TEST_F(JniBinding, AHostCallThatThrowsIsLoggedAndCleared) {
    GameSdkQuarn::instance().openMoreGames();
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(
        log.contains("android host: openMoreGames threw: "
                     "java.lang.IllegalStateException: no store on this device"));
    GameSdkQuarn::instance().showBanner();
    EXPECT_EQ(recorded(), (Lines{"openMoreGames()", "showBanner()"}));
}

// Covers each kind of mismatch: a text where a number belongs, one argument where two are needed,
// an unknown name, `call` on a method that answers, and `ask` on one that does not. Each is
// logged, none reaches Java, and `ask` gives an empty text.
TEST_F(JniBinding, CallsTheActivityDoesNotOfferAreDropped) {
    activity->call("showInterstitial", {std::string("zero")});
    activity->call("submitScoreToRank", {1});
    activity->call("formatPhone", {});
    activity->call("trustedCertificatesFile", {});
    EXPECT_EQ(activity->ask("showBanner", {}), "");
    EXPECT_EQ(activity->ask("trustedCertificatesFile", {1}), "");
    EXPECT_EQ(activity->ask("phoneNumber", {}), "");
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(log.contains("android host: showInterstitial takes (I)V"));
    EXPECT_TRUE(log.contains("android host: submitScoreToRank takes (II)V"));
    EXPECT_TRUE(log.contains("android host: no host method formatPhone"));
    EXPECT_TRUE(log.contains("android host: trustedCertificatesFile answers a text"));
    EXPECT_TRUE(log.contains("android host: showBanner answers nothing"));
    EXPECT_TRUE(log.contains("android host: trustedCertificatesFile takes ()Ljava/lang/String;"));
    EXPECT_TRUE(log.contains("android host: no host method phoneNumber"));
}

TEST_F(JniBinding, TheTrustedAuthoritiesReachTheGameAsOneFileKeptUpWithTheStore) {
    javaLog();
    // Beta goes in before alpha, yet alpha is expected first in the file, so the order cannot
    // simply be that of arrival.
    trust("system:beta.0", kBeta);
    trust("system:alpha.0", kAlpha);
    trust("user:gamma.0", kGamma);
    const std::string path = activity->ask("trustedCertificatesFile", {});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(contentOf(path), std::string(kAlpha) + kBeta)
        << "the system's authorities in order, none a user added";

    // An unchanged store leaves the file alone; a system update rewrites it.
    namespace fs = std::filesystem;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Set back a whole day, so that a rewrite would show even where file times are coarse.
    fs::last_write_time(path, old);
    EXPECT_EQ(activity->ask("trustedCertificatesFile", {}), path);
    EXPECT_EQ(fs::last_write_time(path), old);
    distrust("system:beta.0");
    EXPECT_EQ(activity->ask("trustedCertificatesFile", {}), path);
    EXPECT_EQ(contentOf(path), kAlpha);
    EXPECT_TRUE(javaLog().empty());

    // No system authority left: nothing to hand over, and the game keeps to its defaults.
    distrust("system:alpha.0");
    EXPECT_EQ(activity->ask("trustedCertificatesFile", {}), "");
    EXPECT_EQ(javaLog(), Lines{"cushion-host: no trusted certificates: the store holds no "
                               "system authority"});
    // One entry for each of the four `ask` calls above: the unchanged store is noticed on the Java
    // side, not by skipping the call.
    EXPECT_EQ(recorded(), Lines(4, "trustedCertificatesFile()"));
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("android host:"), std::string::npos) << line;
    fs::remove_all(fs::path(path).parent_path());
}

TEST_F(JniBinding, AVideoSuccessFromAJavaThreadRunsOnTheMainThreadNextFrame) {
    int rewards = 0;
    std::thread::id rewardThread;
    GameSdkQuarn::instance().showVideoAds("free", [&] {
        ++rewards;
        rewardThread = std::this_thread::get_id();
    });
    // Once the sender is joined the success message has been handed over, so the zero checked
    // below shows it is waiting for a frame and not merely late.
    joinSenders();
    EXPECT_EQ(recorded(), Lines{"showRewardVideo()"});
    EXPECT_EQ(rewards, 0) << "nothing runs on the Java thread";
    frame();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewardThread, mainThread);
    EXPECT_EQ(log.count("观看成功!!!!!"), 1);
}

TEST_F(JniBinding, MessagesOutsideTheBridgesCallbacksNeverReachTheGame) {
    GameSdkQuarn::instance();

    // The drop reasons go to the platform log (standard error here) from the Java thread.
    char path[] = "/tmp/cushion-jni-stderr-XXXXXX";
    const int captured = mkstemp(path);
    ASSERT_GE(captured, 0);
    const int savedStderr = dup(2);
    // Descriptor 2 belongs to the whole process, so the redirection also catches what the Java
    // thread writes.
    dup2(captured, 2);
    // One character over the limit: 64 + 1 = 65.
    const std::u16string tooLong(hostMessages::kMaxNameLength + 1, u'S');
    // Near misses of a valid message, each wrong in one way: an unknown method, an unknown object,
    // a lone surrogate, a trailing U+0000, the wrong case, an overlong name, and a bridge method
    // that is no callback. "SdkCallPauseGame" has 16 units, so the length 17 keeps the zero; cut
    // at that zero, the name would be a valid one.
    const struct {
        std::u16string object, method;
    } messages[] = {
        {u"Sdk", u"SdkCallNothing"},       {u"Menu", u"SdkCallPauseGame"},
        {u"Sdk", u"SdkCall\xD800Success"}, {u"Sdk", std::u16string(u"SdkCallPauseGame\0", 17)},
        {u"Sdk", u"sdkcallpausegame"},     {tooLong, u"SdkCallPauseGame"},
        {u"Sdk", u"initGameSdk"},
    };
    for (const auto& m : messages) sendFromJava(m.object, m.method);
    // Buffered text has to go out while descriptor 2 still leads to the temporary file.
    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    std::string dropped;
    char buffer[4096];
    // The duplicated descriptor shares its position with this one, so after the writes it stands
    // at the end and must be rewound before reading.
    lseek(captured, 0, SEEK_SET);
    for (ssize_t n; (n = read(captured, buffer, sizeof buffer)) > 0;) dropped.append(buffer, n);
    close(captured);
    unlink(path);

    // Frames give anything wrongly queued the chance to run before the log is checked.
    frame();
    frame();
    // The message is built only on failure, when the log has at least one line, so taking the
    // first is valid.
    EXPECT_TRUE(log.lines().empty()) << "nothing reached the game: " << log.lines()[0];
    for (const char* reason :
         {"Sdk offers no callback \"SdkCallNothing\"",
          "no scene object \"Menu\" takes host messages", "method name is not valid text",
          "Sdk offers no callback \"sdkcallpausegame\"", "object name longer than 64 characters",
          "Sdk offers no callback \"initGameSdk\""})
        EXPECT_NE(dropped.find(reason), std::string::npos) << reason << " in:\n" << dropped;
    // These three bytes are what U+D800 becomes when it is encoded like an ordinary character.
    EXPECT_EQ(dropped.find("\xED\xA0\x80"), std::string::npos) << "no invalid text in the log";

    sendFromJava(u"Sdk", u"SdkCallPauseGame");
    frame();
    EXPECT_EQ(log.lines(), Lines{"SDK 调用暂停游戏!!!!!"}) << "the way in still works";
}

TEST_F(JniBinding, TasksAndToastsRunOnTheInterfaceThread) {
    std::thread::id taskThread;
    activity->runOnUiThread([&] {
        taskThread = std::this_thread::get_id();
        activity->showToast("再按一次退出", 0);
    });
    // Waits for the task, which writes to a local of this test by reference, so the test must not
    // end or read `taskThread` before this.
    callFake("drainUiThread");
    // A default-made id means the task never ran; without this check the next one would pass for
    // the wrong reason.
    EXPECT_NE(taskThread, std::thread::id{});
    EXPECT_NE(taskThread, mainThread);
    const Lines shown = toasts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "再按一次退出/0 on ui");
}

TEST_F(JniBinding, EachRunHasTheActivityItWasStartedIn) {
    jobject recreated = make("com/cushion/game/FakeActivity");
    ASSERT_NE(recreated, nullptr);
    // Lets go of the old host so that it ends with the first run.
    activity.reset();
    nextRun();
    ASSERT_TRUE(androidStartup::installHost(env, recreated));
    GameSdkQuarn::instance().showBanner();
    EXPECT_TRUE(recorded().empty()) << "the old activity hears nothing of the new run";
    jmethodID recordedOf = env->GetMethodID(fakeClass, "recorded", "()[Ljava/lang/String;");
    auto calls = static_cast<jobjectArray>(env->CallObjectMethod(recreated, recordedOf));
    EXPECT_EQ(stringsFrom(calls), Lines{"showBanner()"});
    // `TearDown` finishes only `fake`, so a test that makes another activity has to finish it
    // itself.
    callOn(recreated, "finish");
    env->DeleteLocalRef(recreated);
}

TEST_F(JniBinding, WithoutAnActivityTheGameRunsWithoutAHost) {
    activity.reset();
    nextRun();
    // A null activity is an ordinary refusal: false is returned, no host is set, and later bridge
    // calls are logged without going anywhere.
    EXPECT_FALSE(androidStartup::installHost(env, nullptr));
    EXPECT_EQ(Platform::currentActivity(), nullptr);
    EXPECT_TRUE(log.contains("android start-up: no activity; the game runs without a host"));
    GameSdkQuarn::instance().showBanner();
    EXPECT_EQ(log.count("showBanner"), 1) << "the bridge still logs its calls";
}

TEST_F(JniBinding, TheExitToastOfAnEndedRunStillShows) {
    // Android recreates the activity while the exit toast waits for the interface thread:
    // the run that asked for it ends, and its host with it, before the task runs.
    callFake("holdUiThread");
    QuitGame::ShowAndroidToastMessage("再按一次退出");
    // Without this the test's own hold would keep the host alive, and the toast would no longer be
    // shown to outlast it.
    activity.reset();
    // Leaves `rt` empty for the rest of the test; `TearDown` resets it again, which does nothing.
    rt.reset();
    callFake("releaseUiThread");
    callFake("drainUiThread");
    const Lines shown = toasts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "再按一次退出/0 on ui");
}

TEST_F(JniBinding, MessagesFromAJavaThreadMeetRunsStartingAndEnding) {
    // The drop reasons of the runs' gaps would fill standard error: they go nowhere here.
    const int savedStderr = dup(2);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);
    callFake("startFlood");
    int runsReached = 0;
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
        activity.reset();
        nextRun();
        // No activity is installed in these runs; messages come in through the bridge alone.
        GameSdkQuarn::instance();
        // Frames take microseconds: on a loaded machine the flood thread may not be scheduled
        // within a fixed number of them, so each run waits up to a wall-clock bound instead.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (log.count("SDK 调用暂停游戏!!!!!") == 0 &&
               std::chrono::steady_clock::now() < giveUp) {
            frame();
            std::this_thread::yield();
        }
        // Counts runs and not messages, since one run may receive many.
        if (log.count("SDK 调用暂停游戏!!!!!") > 0) ++runsReached;
        // Messages of this run must not count for the next, whose wait would otherwise end at
        // once.
        log.clear();
    }
    // Stopped before standard error is restored, so drop reasons of the flood still go to
    // /dev/null.
    callFake("stopFlood");
    dup2(savedStderr, 2);
    close(savedStderr);
    close(devNull);
    // One run is enough, as a loaded machine may starve the rest. With 40 runs of at most 250 ms,
    // the waiting adds up to about 10 s at worst.
    EXPECT_GT(runsReached, 0) << "the flood reached the game";
}

TEST_F(JniBinding, TheShippedActivityServesEveryHostCallAndReportsTheVideo) {
    jobject shipped = make("com/cushion/game/CushionActivity");
    ASSERT_NE(shipped, nullptr);
    activity.reset();
    nextRun();
    ASSERT_TRUE(androidStartup::installHost(env, shipped));
    jclass logClass = env->FindClass("android/util/Log");
    jfieldID linesField = env->GetStaticFieldID(logClass, "lines", "Ljava/util/List;");
    jobject lines = env->GetStaticObjectField(logClass, linesField);
    jclass listClass = env->FindClass("java/util/List");
    // The list is static and may hold lines of earlier tests. The same `lines` reference is read
    // again below, after the calls.
    env->CallVoidMethod(lines, env->GetMethodID(listClass, "clear", "()V"));
    ASSERT_FALSE(env->ExceptionCheck());

    int rewards = 0;
    GameSdkQuarn& sdk = GameSdkQuarn::instance();
    sdk.initGameSdk();
    sdk.showBanner();
    sdk.hideBanner();
    sdk.showInterstitial(0);
    sdk.openRank();
    sdk.openReteGame();
    sdk.openMoreGames();
    sdk.submitScoreToRank(2, 1500);
    sdk.showGameMessage("金币不足");
    sdk.setBannerAlignType(BannerAlignType::bannerAlignTopLeft);
    sdk.showVideoAds("free", [&] { ++rewards; });
    // The toasts are shown on the interface thread, so it has to run out of tasks before they are
    // compared.
    callOn(shipped, "drainUiThread");
    EXPECT_EQ(Platform::currentActivity()->ask("trustedCertificatesFile", {}), "")
        << "a desktop VM has no store of the phone's";
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("android host:"), std::string::npos) << line;

    auto array = static_cast<jobjectArray>(env->CallObjectMethod(
        lines, env->GetMethodID(listClass, "toArray", "()[Ljava/lang/Object;")));
    EXPECT_EQ(
        stringsFrom(array),
        (Lines{"cushion-host: initSdk", "cushion-host: banner shown", "cushion-host: banner hidden",
               "cushion-host: interstitial ad", "cushion-host: ranking", "cushion-host: rating",
               "cushion-host: more games", "cushion-host: score 1500 for ranking 2",
               "cushion-host: banner alignment 4", "cushion-host: rewarded video watched",
               "cushion-host: no trusted certificates: java.security.KeyStoreException: "
               "AndroidCAStore not found"}));
    const Lines shown = toasts();
    // Fatal on purpose: with fewer than two entries the index below would reach outside the list.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "金币不足/0 on ui");
    EXPECT_EQ(shown.back(), "rewarded video watched/0 on ui");

    // Still zero after the Java side has finished, because the reward waits for the main thread's
    // next frame.
    EXPECT_EQ(rewards, 0);
    frame();
    EXPECT_EQ(rewards, 1) << "the stand-in's video reached the bridge through NativeBridge";
    callOn(shipped, "finish");
    env->DeleteLocalRef(lines);
    env->DeleteLocalRef(listClass);
    env->DeleteLocalRef(logClass);
    env->DeleteLocalRef(shipped);
}

TEST_F(JniBinding, TheCheckerWarningsAreSeen) {
    // A deliberate misuse: a JNI call while an exception is pending. The checker's warning
    // must arrive here, or the clean runs above would prove nothing.
    env->ThrowNew(env->FindClass("java/lang/RuntimeException"), "deliberate");
    jclass object = env->FindClass("java/lang/Object");
    env->ExceptionClear();
    env->DeleteLocalRef(object);
    std::lock_guard lock(vmOutput().mutex);
    EXPECT_NE(vmOutput().text.find("WARNING in native method"), std::string::npos);
    // Wipes the provoked warning, which `TearDown` would otherwise count as a failure of this
    // test.
    vmOutput().text.clear();
}

}  // namespace
