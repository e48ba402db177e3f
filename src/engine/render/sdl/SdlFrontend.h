#pragma once

#include "engine/app/App.h"

namespace engine::sdl {

/// The desktop and phone front end over SDL2: a window drawn by the shared painter at the
/// display's pace (60 frames a second at most), mouse, touch and the back key as game
/// input, sound through SDL_mixer, and an offscreen software renderer for screenshots.
class SdlFrontend : public Frontend {
public:
    std::unique_ptr<RenderBackend> makeOffscreenRenderer(Runtime& rt) override;
    bool writeScreenshot(RenderBackend& renderer, const std::string& path) override;
    /// `--seconds` counts real seconds here, so a paused game still ends on time.
    int runWindow(Runtime& rt, const LaunchOptions& options, InputScript* script) override;
};

}  // namespace engine::sdl
