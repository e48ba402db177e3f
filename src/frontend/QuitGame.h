#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

/// Watches the back key in every scene. A press first goes back: it closes a simulated ad on
/// show, then the scene on show takes it (`sceneBack`). Only a press that nothing took shows
/// the "ExitGame" toast and opens a two-second window, and a second such press inside it ends
/// the game. One lives for the whole run; a later one removes itself.
class QuitGame : public engine::Behaviour {
public:
    static inline engine::Ref<QuitGame> Instance;

    /// What the scene on show makes of a back press: true when it took it (closed a window,
    /// paused, went back a panel). Each scene's controller sets it as it starts and holds
    /// itself by handle, so one left from a scene that has gone takes nothing.
    static inline std::function<bool()> sceneBack;

    float fadingSpeed = 1.f;       ///< window seconds per game second
    float ExitTmes = 2.f;          ///< time left in the window
    bool fading = false;           ///< the window is running down
    float startFadingTimep = 0.f;  ///< game time of the press that opened it; 0: none open

    /// Shows `message` as the host's short toast, on the host's interface thread; nothing
    /// without a host.
    static void ShowAndroidToastMessage(const std::string& message);

    void Awake() override;
    void Update() override;

private:
    /// Offers a back press to a simulated ad, then to the scene; true when one took it.
    static bool wentBack();
    void closeWindow();
};
