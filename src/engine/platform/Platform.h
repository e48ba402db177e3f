#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// An argument of a call into the native host, boxed for the bridge.
using BoxedArg = std::variant<int, bool, std::string>;

/// The native host's activity (the Android app that embeds the game), as the game sees it.
class HostActivity {
public:
    virtual ~HostActivity() = default;
    /// Calls a method of the activity by name; nothing is returned or awaited.
    virtual void call(const std::string& method, const std::vector<BoxedArg>& args) = 0;
    /// Calls a method of the activity that answers with a text, and waits for the answer;
    /// empty when the host has no answer (a host without such methods answers none).
    virtual std::string ask(const std::string& method, const std::vector<BoxedArg>& args) {
        return {};
    }
    /// Runs a task on the activity's interface thread.
    virtual void runOnUiThread(std::function<void()> task) = 0;
    /// android.widget.Toast.makeText(activity, text, length).show(); call on the UI thread.
    virtual void showToast(const std::string& text, int length) = 0;
};

/// Services of the device around the game.
class Platform {
public:
    /// The host activity, or nullptr when the game runs without one.
    static HostActivity* currentActivity();
    static void setActivity(std::shared_ptr<HostActivity> activity);

    /// Delivers a named message to a named scene object. Safe from any thread: it is queued
    /// and runs on the main thread at the start of the next frame. Unknown objects or
    /// methods are logged and dropped.
    static void sendMessage(const std::string& object, const std::string& method);

    /// The device language as a language name ("English", "ChineseSimplified",
    /// "ChineseTraditional", "Chinese", "Japanese", ...). Overridable with --lang.
    static std::string systemLanguage();
    static void setSystemLanguage(std::string language);

    /// Opens an https address in the browser; anything else is logged and refused.
    static bool openURL(const std::string& url);
    static void setUrlOpener(std::function<bool(const std::string&)> opener);

    static void quit();  ///< ends the application after this frame
    static bool quitRequested();
};

}  // namespace engine
