/*
 * Makes both methods callable by their string names, and turns those calls into an animator
 * trigger or a scene change.
 */
#include "frontend/loadingMainMenu.h"

#include "engine/scene/SceneManager.h"

loadingMainMenu::loadingMainMenu() {
    registerMethod("fadeAnim", &loadingMainMenu::fadeAnim);
    registerMethod("LoadingGamePlay", &loadingMainMenu::LoadingGamePlay);
}

void loadingMainMenu::fadeAnim() {
    if (Fade_anim) Fade_anim->SetTrigger("fadein");
}

void loadingMainMenu::LoadingGamePlay() { engine::SceneManager::LoadScene("GameScene"); }
