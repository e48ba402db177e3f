#pragma once

#include <memory>
#include <string>

#include "engine/app/InputScript.h"
#include "engine/app/LaunchOptions.h"
#include "engine/app/Runtime.h"

namespace engine {

/// The windowing, drawing and sound system the app runs with (SDL for players). Headless
/// runs use none of it, except an offscreen renderer for screenshots.
class Frontend {
public:
    virtual ~Frontend() = default;
    /// A renderer that draws into memory through the software renderer; no display needed.
    virtual std::unique_ptr<RenderBackend> makeOffscreenRenderer(Runtime& rt) = 0;
    /// Writes what the offscreen renderer drew last as a PNG.
    virtual bool writeScreenshot(RenderBackend& renderer, const std::string& path) = 0;
    /// Opens the window and runs frames until the game quits or the run's limit is reached.
    /// Returns the exit code; 1 with a one-line message when no display can be opened.
    virtual int runWindow(Runtime& rt, const LaunchOptions& options, InputScript* script) = 0;
};

/// Where saved progress lives by default: the per-user data folder.
std::string defaultPrefsPath();

/// Loads `startScene` and runs the game as the options say: headless frames of 1/60 s as
/// fast as the machine allows (with a screenshot at the end when asked; with no limit it
/// says on stderr that it runs until stopped), or a window.
/// Returns the process exit code.
int runApp(Runtime& rt, const LaunchOptions& options, const std::string& startScene,
           Frontend* frontend);

}  // namespace engine
