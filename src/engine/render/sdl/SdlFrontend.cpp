#include "engine/render/sdl/SdlFrontend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/NullAudio.h"
#include "engine/audio/sdl/MixerAudio.h"
#include "engine/core/Log.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/PointerMapper.h"
#include "engine/render/sdl/WindowRenderer.h"
#include "engine/ui/TextField.h"

namespace engine::sdl {

std::unique_ptr<RenderBackend> SdlFrontend::makeOffscreenRenderer(Runtime& rt) {
    auto renderer = std::make_unique<OffscreenRenderer>(rt.screenWidth(), rt.screenHeight());
    if (!renderer->valid()) return nullptr;
    return renderer;
}

bool SdlFrontend::writeScreenshot(RenderBackend& renderer, const std::string& path) {
    auto* offscreen = dynamic_cast<OffscreenRenderer*>(&renderer);
    if (!offscreen) {
        Log::print("render: screenshots come from the offscreen renderer only");
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    return offscreen->writePng(path);
}

namespace {

constexpr double kFramePeriod = 1.0 / 60.0;
// While nothing changes on screen, or only a fade or a pulse in place (the heart's beat),
// frames come at half the rate: a glow's alpha stepping 30 times a second looks the same,
// and a still screen has nothing to show sooner. Input still wakes the next frame at once.
constexpr double kCalmFramePeriod = 2.0 / 60.0;
constexpr float kLongestFrame = 0.1f;

/// The window and what hangs on it; closing it hands the runtime back its silent defaults.
class WindowSession {
public:
    explicit WindowSession(Runtime& rt) : rt_(rt) {}
    ~WindowSession() {
        rt_.setRenderer(nullptr);  // the painter's uploads belong to the SDL renderer
        TextField::setTextInputSwitch(nullptr);
        drawing_ = nullptr;
        if (audioOpened_) rt_.setAudio(std::make_unique<NullAudio>());
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool open(const LaunchOptions& options) {
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!videoReady_ || !showsOnScreen() || !createWindow(options)) return false;
        // Making an OpenGL renderer loads the GL driver for good, even when it is then thrown
        // away, so a display that can only rasterize on the processor is not asked for one.
        if (mayDrawOnAGraphicsChip()) {
            renderer_ = SDL_CreateRenderer(window_, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            // OpenGL done on the CPU (no graphics chip, as under a virtual display) costs
            // several times what SDL's own software renderer does for the same frame.
            if (renderer_ && glRunsOnTheCpu()) {
                Log::print(
                    "window: OpenGL here runs on the processor; drawing in software instead");
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
                SDL_DestroyWindow(window_);
                if (!createWindow(options)) return false;
            }
        } else {
            Log::print("window: the display offers no direct rendering; drawing in software");
        }
        // The software renderer's window surface would otherwise be drawn through OpenGL.
        if (!renderer_) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0)
            Log::print("window: drawing with SDL's ", info.name, " renderer");
        if (auto audio = MixerAudio::open()) {
            audio->setMasterVolume(AudioListener::volume());
            rt_.setAudio(std::move(audio));
            audioOpened_ = true;
        }
        auto drawing = std::make_unique<WindowRenderer>(renderer_);
        drawing_ = drawing.get();
        rt_.setRenderer(std::move(drawing));
        resized();
        // SDL takes text from the start; only a focused field should (on a phone its
        // keyboard would cover the table).
        if (!TextField::textInputOn()) SDL_StopTextInput();
        TextField::setTextInputSwitch([](bool on) {
            if (on)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        });
        return true;
    }

    /// SDL falls back to drivers that draw nowhere when there is no display; they only count
    /// when asked for by name (SDL_VIDEODRIVER).
    static bool showsOnScreen() {
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (!driver) return false;
        const bool nowhere = !SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy");
        return !nowhere || (asked && *asked);
    }

    bool createWindow(const LaunchOptions& options) {
        window_ = SDL_CreateWindow("Cushion", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(options.width, 1), std::max(options.height, 1),
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        return window_ != nullptr;
    }

    /// False when the window's display is sure to draw OpenGL on the processor: an X server
    /// without the direct-rendering extensions of Mesa's drivers (DRI2, DRI3) or NVIDIA's
    /// (NV-GLX), as a virtual display. Elsewhere the renderer made tells (`glRunsOnTheCpu`).
    bool mayDrawOnAGraphicsChip() const {
        if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return true;
        if (const char* software = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
            software && *software && SDL_strcmp(software, "0") != 0)
            return false;
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (!SDL_GetWindowWMInfo(window_, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
        // SDL has loaded Xlib already; asking it again costs nothing and links nothing.
        void* xlib = SDL_LoadObject("libX11.so.6");
        using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
        auto query =
            xlib ? reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension"))
                 : nullptr;
        bool direct = !query;
        for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
            int opcode = 0, event = 0, error = 0;
            if (query && query(wm.info.x11.display, name, &opcode, &event, &error)) direct = true;
        }
        if (xlib) SDL_UnloadObject(xlib);
        return direct;
#else
        return true;
#endif
    }

    /// True when the renderer just made is OpenGL by a software rasterizer.
    bool glRunsOnTheCpu() const {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) != 0 || !SDL_strstr(info.name, "opengl"))
            return false;
        using GetString = const unsigned char* (*)(unsigned int);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned int kGlRenderer = 0x1F01;
        const auto* name =
            getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
        if (!name) return false;
        for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
            if (SDL_strstr(name, cpu)) return true;
        return false;
    }

    /// Follows the window's size: the game sees the drawing's size in pixels.
    void resized() {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        if (pw <= 0 || ph <= 0) return;
        rt_.setScreenSize(pw, ph);
        pointer_.setSizes(w, h, pw, ph);
    }

    void toggleFullscreen() {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        resized();
    }

    /// Hands the pending window events to the game; false when the window was closed.
    bool pumpEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return false;
            rt_.lifecycle().feed(e);
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                resized();
            // Uncovered, restored or resized windows and lost uploads need a whole frame.
            if (drawing_ && (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET ||
                             e.type == SDL_RENDER_DEVICE_RESET))
                drawing_->redrawAll();
            if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                 (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT))))
                toggleFullscreen();
            if (auto event = pointer_.map(e)) rt_.feed(*event);
        }
        return true;
    }

    /// The last frame drew nothing, or only faded or pulsed something in place.
    bool calmLastFrame() const {
        if (!drawing_) return false;
        const RedrawWatch::Change& drawn = drawing_->lastDrawn();
        return !drawn.any() || drawn.tintsOnly;
    }

    void keepAwake(bool on) {
        if (awake_ == on) return;
        awake_ = on;
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

private:
    Runtime& rt_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    WindowRenderer* drawing_ = nullptr;  ///< owned by the runtime while the window is open
    PointerMapper pointer_;
    bool videoReady_ = false;
    bool audioOpened_ = false;
    bool awake_ = false;
};

double secondsNow() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

}  // namespace

int SdlFrontend::runWindow(Runtime& rt, const LaunchOptions& options, InputScript* script) {
    WindowSession session(rt);
    if (!session.open(options)) {
        std::fprintf(stderr,
                     "cushion: no display available (try --headless or --screenshot FILE)\n");
        return 1;
    }
    const double start = secondsNow();
    double last = start - kFramePeriod;
    double due = start;
    while (!rt.quitRequested()) {
        if (!session.pumpEvents()) {
            rt.requestQuit();
            break;
        }
        if (script) script->feedDue(rt.clock().time);
        const double now = secondsNow();
        rt.frame(std::clamp(float(now - last), 0.f, kLongestFrame));
        last = now;
        session.keepAwake(rt.neverSleep);

        const double after = secondsNow();
        if (options.seconds && after - start >= *options.seconds) break;
        if (options.frames && rt.clock().frameCount >= *options.frames) break;
        // Sleep out the rest of the frame (vsync alone may not hold the pace); after a long
        // stall start counting afresh rather than racing to catch up. A calm frame has no
        // motion to pace, so input ends its wait at once.
        const bool calm = session.calmLastFrame();
        due += calm ? kCalmFramePeriod : kFramePeriod;
        const double wait = due - after;
        if (wait > 0) {
            const int ms = int(wait * 1000.0);
            if (!calm)
                SDL_Delay(Uint32(ms));
            else if (SDL_WaitEventTimeout(nullptr, std::max(ms, 1)))
                due = std::min(due, secondsNow());
        } else if (wait < -kFramePeriod) {
            due = after;
        }
    }
    return 0;
}

}  // namespace engine::sdl
