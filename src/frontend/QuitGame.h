#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

/// Watches the back key in every scene: a first press shows the "ExitGame" toast and opens a
/// two-second window, a second press inside it ends the game. One lives for the whole run;
/// a later one removes itself.
class QuitGame : public engine::Behaviour {
public:
    static inline engine::Ref<QuitGame> Instance;

    float fadingSpeed = 1.f;       ///< window seconds per game second
    float ExitTmes = 2.f;          ///< time left in the window
    bool fading = false;           ///< the window is running down
    float startFadingTimep = 0.f;  ///< game time of the press that opened it; 0: none open

    /// Shows `message` as the host's short toast, on the host's interface thread; nothing
    /// without a host.
    static void ShowAndroidToastMessage(const std::string& message);

    void Awake() override;
    void Update() override;
};
