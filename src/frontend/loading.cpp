/*
 * Start only launches the coroutine; the scene changes when its wait ends.
 */
#include "frontend/loading.h"

#include "engine/scene/SceneManager.h"

void loading::Start() { StartCoroutine(toMenu()); }

engine::Coroutine loading::toMenu() {
    co_await engine::WaitForSeconds{kSeconds};
    engine::SceneManager::LoadScene("Menu");
}
