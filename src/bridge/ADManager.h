#pragma once

#include "engine/scene/Component.h"

/// One operation per native service for the controls of a scene; each goes through the
/// bridge. When its scene starts it asks for a banner (if `isStartBanner`) and starts the
/// native host's services.
class ADManager : public engine::Behaviour {
public:
    ADManager();

    bool isStartBanner = false;  ///< set in the scene

    void Start() override;

    void ShowBanner();
    void HideBanner();
    void GameRank();
    void ReteGame();
    void MoreGame();
    void ShowInterADS();
    void OpenPrivacy();
    void ShowMenu();
};
