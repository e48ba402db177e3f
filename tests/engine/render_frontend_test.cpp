/*
 * Tests the SDL side of the engine in four groups: translating SDL events into input events,
 * writing screenshots, running the window loop, and playing sound through the mixer. The first
 * group feeds hand-made events straight into a PointerMapper; the window group pushes the same
 * kind of events into SDL's queue and lets a behaviour record what reaches the game. Most window
 * and sound cases first select SDL's dummy drivers, which must happen before SDL starts the
 * subsystem concerned.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/InputScript.h"
#include "engine/audio/NullAudio.h"
#include "engine/audio/sdl/MixerAudio.h"
#include "engine/input/Input.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/render/sdl/PointerMapper.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "engine/render_pixels.h"
#include "helpers/Harness.h"

using namespace engine;
using testing_support::Harness;

namespace {

// Pointer mapping ---------------------------------------------------------------------------

SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    // Zeroing the union first keeps fields the helper does not set from holding stray values.
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // Finger coordinates are fractions of the window from 0 to 1, unlike the mouse's window
    // points.
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

// One row of the mapping table: events go through a single mapper in order, and events that map to
// nothing have no entry in the expected list.
struct MapCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<InputEvent> expected;
};

// Key events compare by key alone and ignore the position. The others compare by position, within
// 0.01 pixel because scaling is done in floating point.
bool sameEvent(const InputEvent& a, const InputEvent& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == InputEvent::Kind::KeyDown || a.kind == InputEvent::Kind::KeyUp)
        return a.key == b.key;
    return std::fabs(a.screen.x - b.screen.x) < 0.01f && std::fabs(a.screen.y - b.screen.y) < 0.01f;
}

TEST(RenderPointerMapper, GivesScreenPixelsFromTheBottomLeftAndKeys) {
    using K = InputEvent::Kind;
    // A window of 400 x 300 points drawn at 800 x 600 pixels (a high-density display).
    const std::vector<MapCase> cases = {
        {"mouse press, drag and release",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), mouseMotion(200, 150),
          mouseButton(SDL_MOUSEBUTTONUP, 400, 300)},
         {{K::Press, {200, 500}}, {K::Move, {400, 300}}, {K::Release, {800, 0}}}},
        {"right button and mouse made up from touch are left out",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT),
          mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID),
          mouseMotion(5, 5, SDL_TOUCH_MOUSEID)},
         {}},
        {"touch scaled to the drawing, second finger ignored",
         {finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f),
          finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f), finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
          finger(SDL_FINGERUP, 8, 0.8f, 0.8f), finger(SDL_FINGERUP, 7, 1.f, 0.f)},
         {{K::Press, {200, 450}}, {K::Move, {400, 300}}, {K::Release, {800, 600}}}},
        {"escape and the back key, repeats left out",
         {key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 1),
          key(SDL_KEYUP, SDL_SCANCODE_ESCAPE), key(SDL_KEYUP, SDL_SCANCODE_AC_BACK),
          key(SDL_KEYUP, SDL_SCANCODE_A), key(SDL_KEYDOWN, SDL_SCANCODE_F11)},
         {{K::KeyDown, {}, KeyCode::Escape},
          {K::KeyUp, {}, KeyCode::Escape},
          {K::KeyUp, {}, KeyCode::Escape},
          {K::KeyDown, {}, KeyCode::F11}}},
    };
    for (const MapCase& c : cases) {
        // A new mapper for each case, so a finger or button held in one case cannot affect the
        // next.
        sdl::PointerMapper mapper;
        // Points scale by 2 and y is flipped: a press at (100, 50) becomes (200, 600 - 100) =
        // (200, 500). A finger at (0.25, 0.25) becomes (200, 600 - 150) = (200, 450).
        mapper.setSizes(400, 300, 800, 600);
        std::vector<InputEvent> got;
        for (const SDL_Event& e : c.events)
            if (auto event = mapper.map(e)) got.push_back(*event);
        // An assertion that stops the test, since the loop below indexes the expected list by the
        // position in the received one.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameEvent(got[i], c.expected[i]))
                << c.name << " #" << i << ": " << got[i].screen.x << "," << got[i].screen.y;
    }
}

// Screenshots -------------------------------------------------------------------------------

TEST(RenderScreenshot, WritesWhatTheOffscreenRendererDrewAsAPng) {
    Runtime::Config config;
    config.screenWidth = 200;
    config.screenHeight = 120;
    Harness h(config);
    render_pixels::makeCamera(Color::rgb255(200, 40, 10));
    sdl::SdlFrontend frontend;
    auto renderer = frontend.makeOffscreenRenderer(h.rt());
    ASSERT_NE(renderer, nullptr);
    // One step runs before drawing, so the camera made above has been through a frame.
    h.step();
    renderer->render();
    const auto folder = std::filesystem::temp_directory_path() / "cushion-render-test";
    // Clears what an aborted earlier run may have left, so an old picture cannot pass for the new
    // one.
    std::filesystem::remove_all(folder);
    // Neither folder exists at this point, so writeScreenshot has to create the whole path.
    const std::string path = (folder / "nested" / "shot.png").string();
    ASSERT_TRUE(frontend.writeScreenshot(*renderer, path));

    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    // This format keeps red in the lowest byte of the 32-bit value, the layout packRGBA produces,
    // so the pixel can be compared as one number whatever format the PNG loaded as.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ABGR8888, 0);
    EXPECT_EQ(rgba->w, 200);
    EXPECT_EQ(rgba->h, 120);
    // Row 60, column 100 is the middle of the 200 x 120 picture. Indexing by width works because
    // rows of four-byte pixels need no padding.
    const auto pixel = static_cast<const std::uint32_t*>(rgba->pixels)[rgba->w * 60 + 100];
    EXPECT_EQ(pixel, packRGBA(200, 40, 10, 255));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
    std::filesystem::remove_all(folder);
}

TEST(RenderScreenshot, RefusesARendererThatIsNotOffscreen) {
    // A backend of another type, enough to reach the refusal; the path given below is not meant to
    // be written.
    struct Other : RenderBackend {
        void render() override {}
    } other;
    Harness h;
    sdl::SdlFrontend frontend;
    EXPECT_FALSE(frontend.writeScreenshot(other, "/tmp/never.png"));
    EXPECT_TRUE(h.log().contains("screenshots come from the offscreen renderer only"));
}

// The window, on SDL's dummy drivers ---------------------------------------------------------

/// SDL drivers for one test: the dummy video and audio drivers need no display or device.
class DummyDrivers {
public:
    // SDL reads these hints when it starts video or audio, so the object has to exist before
    // runWindow or MixerAudio::open is called.
    explicit DummyDrivers(const char* video = "dummy") {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, video);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    // Hints are global to the process. Without the reset, later tests that choose no driver would
    // still run on the dummy one.
    ~DummyDrivers() {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
};

/// Pushes window events at chosen frames and writes down what the game saw.
class WindowProbe : public Behaviour {
public:
    // Events pushed in frame 2 reach the input only when the queue is next read, so the press and
    // the back key are latched whenever they appear. The other fields are overwritten every frame
    // and end with the last frame's values.
    void Update() override {
        const long frame = Runtime::current().clock().frameCount;
        if (frame == 2) {
            SDL_Event press = mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50);
            SDL_PushEvent(&press);
            SDL_Event back = key(SDL_KEYUP, SDL_SCANCODE_AC_BACK);
            SDL_PushEvent(&back);
        }
        if (Input::GetMouseButtonDown()) pressedAt = Input::mousePosition();
        if (Input::backReleased()) backSeen = true;
        screenSaverOff = !SDL_IsScreenSaverEnabled();
        audioIsMixer = dynamic_cast<sdl::MixerAudio*>(&Runtime::current().audio()) != nullptr;
        lastDelta = Runtime::current().clock().deltaTime;
    }
    // No point in the window maps to a negative position, so -1 means that no press was seen.
    Vec3 pressedAt{-1, -1, 0};
    bool backSeen = false;
    bool screenSaverOff = false;
    bool audioIsMixer = false;
    float lastDelta = 0;
};

TEST(RenderWindow, RunsFramesFeedsInputAndLetsGoOfTheWindow) {
    DummyDrivers drivers;
    Harness h;
    render_pixels::makeCamera(Color(0, 0, 0));
    auto& probe = GameObject::Create("probe").AddComponent<WindowProbe>();
    // Set before the window opens; the probe checks its effect through SDL's screen saver state.
    h.rt().neverSleep = true;
    LaunchOptions options;
    options.width = 320;
    options.height = 200;
    // Ends the loop after eight frames, well after the events pushed in frame 2.
    options.frames = 8;
    std::string error;
    // The 200 matches the window height set above. The script runs alongside the real events, and
    // finished() later shows that its single entry was consumed.
    auto script = InputScript::parse("0 release 5 5\n", 200, error);
    ASSERT_TRUE(script) << error;

    sdl::SdlFrontend frontend;
    EXPECT_EQ(frontend.runWindow(h.rt(), options, &*script), 0);
    EXPECT_EQ(h.rt().clock().frameCount, 8);
    EXPECT_EQ(h.rt().screenWidth(), 320);
    EXPECT_EQ(h.rt().screenHeight(), 200);
    EXPECT_TRUE(script->finished());
    // Window points from the top left become screen pixels from the bottom left.
    EXPECT_FLOAT_EQ(probe.pressedAt.x, 100);
    // The press was pushed at y = 50 from the top of a 200-high window, so 200 - 50 = 150 from the
    // bottom.
    EXPECT_FLOAT_EQ(probe.pressedAt.y, 150);
    EXPECT_TRUE(probe.backSeen);
    EXPECT_TRUE(probe.screenSaverOff);
    EXPECT_TRUE(probe.audioIsMixer);
    EXPECT_GT(probe.lastDelta, 0.f);
    EXPECT_LE(probe.lastDelta, 0.1f);
    // The window is gone: nothing may draw into it or play through its device any more.
    EXPECT_EQ(h.rt().renderer(), nullptr);
    // The mixer seen during the run must have been replaced, since the runtime outlives the audio
    // device.
    EXPECT_NE(dynamic_cast<NullAudio*>(&h.rt().audio()), nullptr);
}

TEST(RenderWindow, StopsWhenTheGameQuits) {
    DummyDrivers drivers;
    Harness h;
    struct Quitter : Behaviour {
        void Update() override {
            // The quit is requested from inside frame 3: that frame completes and no fourth one
            // starts, hence the count of 3 below.
            if (Runtime::current().clock().frameCount == 3) Runtime::current().requestQuit();
        }
    };
    GameObject::Create("quitter").AddComponent<Quitter>();
    sdl::SdlFrontend frontend;
    EXPECT_EQ(frontend.runWindow(h.rt(), LaunchOptions{}, nullptr), 0);
    EXPECT_EQ(h.rt().clock().frameCount, 3);
}

TEST(RenderWindow, WithoutADisplayExplainsAndFails) {
    // SDL has no driver of this name, so starting video fails even on a machine with a display.
    DummyDrivers drivers("no-such-driver");
    Harness h;
    sdl::SdlFrontend frontend;
    // Capturing has to begin before the run, as the message goes to stderr and not to the log.
    testing::internal::CaptureStderr();
    const int code = frontend.runWindow(h.rt(), LaunchOptions{}, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err, "cushion: no display available (try --headless or --screenshot FILE)\n");
    // The failure comes before the first frame, so the game has not advanced.
    EXPECT_EQ(h.rt().clock().frameCount, 0);
}

TEST(RenderWindow, DriversThatDrawNowhereCountAsNoDisplay) {
    // With no display SDL would fall back to its invisible offscreen driver on its own.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "this machine has a display";
    // No DummyDrivers here: the point is what happens when SDL picks a driver by itself.
    Harness h;
    sdl::SdlFrontend frontend;
    testing::internal::CaptureStderr();
    const int code = frontend.runWindow(h.rt(), LaunchOptions{}, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("cushion: no display available"), std::string::npos) << err;
}

// Sound ---------------------------------------------------------------------------------------

AudioClip tone(float seconds) {
    // Builds a sawtooth that repeats every 50 samples, 22050 / 50 = 441 times a second, rising
    // from -10000 to 49 * 400 - 10000 = 9600, which fits a short. Two seconds give 44100 samples.
    AudioClip clip;
    clip.name = "tone";
    clip.sampleRate = 22050;
    clip.samples.resize(size_t(seconds * clip.sampleRate));
    for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = short((i % 50) * 400 - 10000);
    return clip;
}

TEST(RenderMixerAudio, EveryPlayHasItsOwnIdThoughChannelsAreReused) {
    DummyDrivers drivers;
    auto audio = sdl::MixerAudio::open();
    ASSERT_NE(audio, nullptr);
    // Two seconds is long enough for sounds to be still playing when they are checked, so
    // playing() turns false because of stop() and not because the clip ran out.
    const AudioClip clip = tone(2.f);
    const int first = audio->play(clip, 1.f, false);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(audio->playing(first));
    audio->stop(first);
    EXPECT_FALSE(audio->playing(first));
    // The freed channel plays the next sound; the old id must not claim it.
    const int second = audio->play(clip, 0.5f, true);
    EXPECT_NE(second, first);
    EXPECT_TRUE(audio->playing(second));
    EXPECT_FALSE(audio->playing(first));
    audio->setVolume(second, 0.2f);
    audio->setMasterVolume(0.5f);
    audio->stop(first);  // stale ids are ignored
    EXPECT_TRUE(audio->playing(second));

    // A full mixer refuses one more sound rather than cutting one off.
    std::vector<int> ids{second};
    // Starts at 1 because the second sound already holds a channel; afterwards exactly kChannels
    // sounds are playing.
    for (int i = 1; i < sdl::MixerAudio::kChannels; ++i)
        ids.push_back(audio->play(clip, 1.f, false));
    for (int id : ids) EXPECT_TRUE(audio->playing(id));
    // -1 is the refusal value; ids of started sounds are zero or more.
    EXPECT_EQ(audio->play(clip, 1.f, false), -1);
    // Stopping any one sound must make room again.
    audio->stop(ids[5]);
    EXPECT_GE(audio->play(clip, 1.f, false), 0);
}

TEST(RenderMixerAudio, AnEmptyClipPlaysNothing) {
    DummyDrivers drivers;
    auto audio = sdl::MixerAudio::open();
    ASSERT_NE(audio, nullptr);
    // A clip without samples gets the same -1 as a full mixer, so callers need only one check.
    EXPECT_EQ(audio->play(AudioClip{}, 1.f, false), -1);
}

}  // namespace
