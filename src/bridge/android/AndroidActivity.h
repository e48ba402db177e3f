#pragma once

#include <jni.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

/// The phone's host activity over JNI: the bridge's host calls become calls of the activity's
/// Java methods by name. A call the activity does not offer with those arguments, or one that
/// throws, is logged and the Java exception cleared; the game never crashes on it. Host calls
/// come from the game's main thread; `runOnUiThread` hands a task to the activity's interface
/// thread, where `showToast` belongs. A task handed to the interface thread keeps the
/// activity it was handed to until it has run, even when the game has replaced or dropped
/// that activity meanwhile (Android recreated it, or the run ended): a task may use it.
/// Make it with std::make_shared for that.
class AndroidActivity : public engine::HostActivity,
                        public std::enable_shared_from_this<AndroidActivity> {
public:
    /// Holds `activity` (a global reference) until destroyed. Needs jni::load to have run.
    AndroidActivity(JNIEnv* env, jobject activity);
    ~AndroidActivity() override;
    AndroidActivity(const AndroidActivity&) = delete;
    AndroidActivity& operator=(const AndroidActivity&) = delete;

    void call(const std::string& method, const std::vector<engine::BoxedArg>& args) override;
    /// Empty, and logged, when the activity offers no such method, it threw, or it answered
    /// null or malformed text.
    std::string ask(const std::string& method, const std::vector<engine::BoxedArg>& args) override;
    void runOnUiThread(std::function<void()> task) override;
    void showToast(const std::string& text, int length) override;

private:
    jobject activity_ = nullptr;

    /// Makes the Java call itself, once `invoke` has checked it and boxed its arguments.
    using Invocation = std::function<void(JNIEnv*, jmethodID, const jvalue*)>;
    /// Calls host method `method` when it exists, answers (a String) exactly when `answers`,
    /// and takes `args`; logs and drops the call otherwise, and logs what it throws.
    void invoke(const std::string& method, const std::vector<engine::BoxedArg>& args, bool answers,
                const Invocation& invocation);
};
