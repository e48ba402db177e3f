/*
 * Chooses which canvas to show first, by whether the prefs store holds the login-type key.
 */
#include "frontend/StartScriptController.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/SavedProgress.h"

StartScriptController::StartScriptController() {
    registerMethod("HideAllElements", &StartScriptController::HideAllElements);
}

void StartScriptController::Start() {
    engine::Log::line("START SCRIPT");
    // Only the key's presence counts, not its value.
    const bool signedIn = engine::PlayerPrefs::HasKey(SavedProgress::kLoggedType);
    auto& shown = signedIn ? splashCanvas : LoginCanvas;
    // The canvas not chosen stays as the scene set it.
    if (shown) shown->SetActive(true);
}

void StartScriptController::HideAllElements() {
    if (menuCanvas) menuCanvas->SetActive(true);
}
