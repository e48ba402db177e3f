#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

/// The menu's loading panel: fades the screen out after a level choice. The fade's clip
/// calls "LoadingGamePlay" on this object when it has played, which loads "GameScene".
class loadingMainMenu : public engine::Behaviour {
public:
    static inline engine::Ref<loadingMainMenu> Instance;

    engine::Ref<engine::Animator> Fade_anim;  ///< set in the scene

    loadingMainMenu();
    void Start() override { Instance = this; }

    void fadeAnim();         ///< fires the trigger "fadein"
    void LoadingGamePlay();  ///< loads "GameScene"
};
