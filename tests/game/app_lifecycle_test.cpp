/*
 * Checks what happens to a running game when the app leaves the player's sight and returns. SDL
 * events are fed straight to the runtime's lifecycle: the sound reacts within that call, while the
 * pause panel is looked for after a frame has been stepped. Recorders for sound and host calls
 * turn the reactions into lists the tests compare. Further tests cover a shot in play, a decided
 * level and the menu, and the last one checks the hold on a real SDL_mixer.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/NullAudio.h"
#include "engine/audio/sdl/MixerAudio.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/bridge_recording_host.h"
#include "game/frontend_support.h"
#include "game/shot_support.h"
#include "match/GlobalGameHandler.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

/// Silent sound that writes down when it is held ("hold") and let go on ("go on").
class RecordingAudio : public NullAudio {
public:
    // The list is kept by reference because the runtime takes ownership of this object, while the
    // test goes on reading the entries.
    explicit RecordingAudio(std::vector<std::string>& changes) : changes_(changes) {}
    void setPaused(bool paused) override {
        // Only a change of state is written down, so a repeated hold adds no entry.
        if (paused != paused_) changes_.push_back(paused ? "hold" : "go on");
        paused_ = paused;
    }

private:
    std::vector<std::string>& changes_;
    bool paused_ = false;
};

SDL_Event appEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// SDL sends all window changes under one event type; the kind of change is in window.event.
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

/// The ways the app leaves the player's sight, and the matching way back.
struct Away {
    const char* name;
    SDL_Event leave;
    SDL_Event back;
};

const Away kAways[] = {
    {"phone home key", appEvent(SDL_APP_WILLENTERBACKGROUND), appEvent(SDL_APP_DIDENTERFOREGROUND)},
    {"window minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED),
     windowEvent(SDL_WINDOWEVENT_RESTORED)},
    {"window loses the focus", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
     windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
};

/// A level in play on the real game scene, its sound and its host calls written down.
class AppLifecycle : public ::testing::Test {
protected:
    // The recorders go in once the table is built, so the sound list holds nothing from the
    // building of the level.
    AppLifecycle() {
        t.h.rt().setAudio(std::make_unique<RecordingAudio>(sound));
        Platform::setActivity(host);
    }

    GameControllerScript& screen() { return *GameControllerScript::gameController.get(); }
    bool paused() { return screen().LevelPausePanel->activeSelf(); }
    // Counts exact matches, arguments included: showInterstitial with another number would not be
    // counted as showInterstitial(0).
    int callsOf(const std::string& call) const {
        return int(std::count(host->calls.begin(), host->calls.end(), call));
    }

    shot::Table t{1};
    std::vector<std::string> sound;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(AppLifecycle, GoingAwayPausesTheMatchAndHoldsTheSoundComingBackLetsTheSoundGoOn) {
    for (const Away& away : kAways) {
        SCOPED_TRACE(away.name);
        // Each trip has to start unpaused, or a panel left over from the trip before would pass
        // for a new pause.
        ASSERT_FALSE(paused());
        // Both records are emptied so that the counts below belong to this trip alone.
        sound.clear();
        host->calls.clear();

        EXPECT_TRUE(t.h.rt().lifecycle().feed(away.leave));
        // Checked before the step: the sound must not wait for a frame, as one may not come once
        // the app is away.
        EXPECT_EQ(sound, std::vector<std::string>{"hold"}) << "held at once";
        t.h.step();
        EXPECT_TRUE(paused()) << "the pause panel is up";
        EXPECT_EQ(screen().pausebtn->currentState(), "pausebtnAnim") << "the widgets slide out";
        EXPECT_EQ(callsOf("showBanner()"), 1) << "the pause panel shows its banner";
        EXPECT_EQ(callsOf("showInterstitial(0)"), 0) << "but no advert greets the return";

        EXPECT_TRUE(t.h.rt().lifecycle().feed(away.back));
        // A whole second, so that a resume started by the return would have time to show.
        t.h.runFor(1.f);
        EXPECT_EQ(sound, (std::vector<std::string>{"hold", "go on"}));
        EXPECT_TRUE(paused()) << "the player resumes when ready";

        // Closes the panel and gives it half a second, which readies the table for the next way of
        // leaving.
        screen().OnResumeBtnClic();
        t.h.runFor(0.5f);
    }
}

TEST_F(AppLifecycle, OneTripAwayIsOnePauseHoweverManyWaysTheWindowSaysIt) {
    auto& life = t.h.rt().lifecycle();
    // Three events tell of the same departure and three more of the same return, yet one hold, one
    // release and one banner are expected.
    life.feed(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    life.feed(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    life.feed(appEvent(SDL_APP_WILLENTERBACKGROUND));
    t.h.step();
    life.feed(windowEvent(SDL_WINDOWEVENT_RESTORED));
    life.feed(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    life.feed(appEvent(SDL_APP_DIDENTERFOREGROUND));
    t.h.step();
    EXPECT_EQ(sound, (std::vector<std::string>{"hold", "go on"}));
    EXPECT_EQ(callsOf("showBanner()"), 1);
    EXPECT_TRUE(paused());

    // The result of feed says whether the event was a lifecycle event.
    EXPECT_FALSE(life.feed(windowEvent(SDL_WINDOWEVENT_MOVED))) << "other events are not taken";
    EXPECT_FALSE(life.feed(appEvent(SDL_MOUSEMOTION)));
}

TEST_F(AppLifecycle, BothWaysInOneFrameStillLeaveThePausePanelForTheReturn) {
    // A phone stops the game loop right after it went away: the events of leaving and of
    // coming back can reach the same frame.
    auto& life = t.h.rt().lifecycle();
    life.feed(appEvent(SDL_APP_WILLENTERBACKGROUND));
    life.feed(appEvent(SDL_APP_DIDENTERFOREGROUND));
    // When this frame runs the app is already back, so the pause has to be remembered from the
    // leaving event and not worked out from the present state.
    t.h.step();
    EXPECT_TRUE(paused());
    EXPECT_EQ(sound, (std::vector<std::string>{"hold", "go on"}));
}

TEST_F(AppLifecycle, AShotInPlayPausesOnceItsBallsHaveStopped) {
    t.aimAngle(90);
    t.shoot(30);
    t.h.runFor(0.3f);
    ASSERT_TRUE(GlobalGameHandler::isShoot) << "the balls roll";
    t.h.rt().lifecycle().feed(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The balls are still rolling here, so the request to pause has to wait without being lost.
    t.h.runFor(0.2f);
    EXPECT_FALSE(paused()) << "a resume now would hand the cue over while the balls roll";

    // The shot is over once the controls are back; a single further frame must then bring up the
    // panel.
    ASSERT_TRUE(t.waitForControls());
    t.h.step();
    EXPECT_TRUE(paused()) << "paused as soon as the shot is over";
    EXPECT_EQ(screen().pausebtn->currentState(), "pausebtnAnim");
}

TEST_F(AppLifecycle, ADecidedLevelIsLeftAsItIs) {
    // The level is decided before the app leaves, so a pause panel would come on top of the
    // result.
    screen().levelFail();
    t.h.runFor(1.f);
    t.h.rt().lifecycle().feed(appEvent(SDL_APP_WILLENTERBACKGROUND));
    t.h.runFor(0.5f);
    EXPECT_FALSE(paused());
    EXPECT_TRUE(screen().levelfailtxt->activeSelf()) << "the level-failed panel stays";
    // Holding the sound does not depend on the pause: it happens here although no panel opens.
    EXPECT_EQ(sound, std::vector<std::string>{"hold"});
}

TEST(AppLifecycleMenu, InTheMenuOnlyTheSoundIsHeld) {
    testing_support::Harness h;
    frontend_support::resetRunState();
    frontend_support::registerGameIn("default");
    PlayerPrefs::SetInt("firsttime", 1);
    h.loadScene("Menu");
    std::vector<std::string> sound;
    h.rt().setAudio(std::make_unique<RecordingAudio>(sound));
    h.runFor(1.f);
    // Taken after the menu has run for a second, as the number that must stay the same through the
    // trip and the return.
    const size_t objects = h.rt().objects().size();

    h.rt().lifecycle().feed(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    h.runFor(0.5f);
    EXPECT_EQ(sound, std::vector<std::string>{"hold"});
    EXPECT_EQ(SceneManager::activeScene(), "Menu");
    EXPECT_NE(GameObject::Find("MenuPanel"), nullptr);
    EXPECT_EQ(h.rt().objects().size(), objects) << "nothing opens or closes";

    h.rt().lifecycle().feed(windowEvent(SDL_WINDOWEVENT_RESTORED));
    h.runFor(0.5f);
    EXPECT_EQ(sound, (std::vector<std::string>{"hold", "go on"}));
    EXPECT_EQ(h.rt().objects().size(), objects);
}

/// SDL_mixer on SDL's silent sound driver: sounds playing when the app goes away are held,
/// and so is one started while it is away, until it is back.
TEST(AppLifecycleMixer, HeldSoundsIncludeTheOnesStartedWhileAway) {
    // SDL reads this variable when it opens its audio, so it has to be set before the mixer is
    // opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The log's echo is silenced only while the mixer opens, and is back on before the result is
    // checked.
    Log::setEcho(false);
    auto mixer = sdl::MixerAudio::open();
    Log::setEcho(true);
    ASSERT_TRUE(mixer) << "SDL's dummy sound driver should open";
    AudioClip hum;
    hum.samples.assign(4410, 1000);
    // The mixer marks a held channel with the time of the hold, and time 0 means not held.
    while (SDL_GetTicks() == 0) SDL_Delay(1);

    const int before = mixer->play(hum, 1.f, true);
    mixer->setPaused(true);
    // With -1 Mix_Paused counts the paused channels, so the expected numbers go from 1 to 2 to 0.
    EXPECT_EQ(Mix_Paused(-1), 1);
    const int during = mixer->play(hum, 1.f, true);
    EXPECT_EQ(Mix_Paused(-1), 2) << "a sound started away waits too";
    // A held sound still counts as playing; otherwise it would look finished while the app is
    // away.
    EXPECT_TRUE(mixer->playing(before));
    EXPECT_TRUE(mixer->playing(during));

    mixer->setPaused(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(mixer->playing(during));
    // The mixer is closed while the variable is still set; then the variable is removed so that
    // later tests in this process do not inherit it.
    mixer.reset();
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
