#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

/// The phone's host activity over JNI: the bridge's host calls become calls of the activity's
/// Java methods by name. A call the activity does not offer with those arguments, or one that
/// throws, is logged and the Java exception cleared; the game never crashes on it. Host calls
/// come from the game's main thread; `runOnUiThread` hands a task to the activity's interface
/// thread, where `showToast` belongs.
class AndroidActivity : public engine::HostActivity {
public:
    /// Holds `activity` (a global reference) until destroyed. Needs jni::load to have run.
    AndroidActivity(JNIEnv* env, jobject activity);
    ~AndroidActivity() override;
    AndroidActivity(const AndroidActivity&) = delete;
    AndroidActivity& operator=(const AndroidActivity&) = delete;

    void call(const std::string& method, const std::vector<engine::BoxedArg>& args) override;
    void runOnUiThread(std::function<void()> task) override;
    void showToast(const std::string& text, int length) override;

private:
    jobject activity_ = nullptr;
};
