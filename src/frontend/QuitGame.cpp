#include "frontend/QuitGame.h"

#include "bridge/GameSdkTestUI.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "localization/Localization.h"

using namespace engine;

namespace {
constexpr float kWindowSeconds = 2.f;
constexpr int kShortToast = 0;
}  // namespace

void QuitGame::ShowAndroidToastMessage(const std::string& message) {
    HostActivity* activity = Platform::currentActivity();
    if (!activity) return;
    // The runtime keeps its activity for the whole run, so the task may hold it.
    activity->runOnUiThread([activity, message] { activity->showToast(message, kShortToast); });
}

bool QuitGame::wentBack() {
    if (GameSdkTestUI::closeShownAd()) return true;
    return sceneBack && sceneBack();
}

void QuitGame::Awake() {
    if (Instance) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    GameObject::DontDestroyOnLoad(gameObject());
}

void QuitGame::Update() {
    if (Input::backReleased()) {
        Log::line("Escape---------------");
        // Going back is not leaving, and it closes the window: the game ends only on two
        // presses in a row that nothing else took.
        if (wentBack()) {
            closeWindow();
        } else if (startFadingTimep != 0) {
            Platform::quit();
        } else {
            // A press at game time 0 opens no window: the next press shows the toast again.
            startFadingTimep = Time::time();
            fading = true;
            ShowAndroidToastMessage(Localization::Get("ExitGame"));
        }
    }
    if (fading) {
        ExitTmes -= Time::deltaTime() * fadingSpeed;
        if (ExitTmes <= 0) closeWindow();
    }
}

void QuitGame::closeWindow() {
    startFadingTimep = 0;
    ExitTmes = kWindowSeconds;
    fading = false;
}
