/*
 * Forwards each scene call to whichever Runtime is current at that moment, moving the builder
 * along, and keeps no scene list or state of its own.
 */
#include "engine/scene/SceneManager.h"

#include "engine/app/Runtime.h"

namespace engine {

void SceneManager::registerScene(const std::string& name, std::function<void()> builder) {
    Runtime::current().registerScene(name, std::move(builder));
}
bool SceneManager::hasScene(const std::string& name) { return Runtime::current().hasScene(name); }
void SceneManager::LoadScene(const std::string& name) { Runtime::current().loadScene(name); }
const std::string& SceneManager::activeScene() { return Runtime::current().activeScene(); }

}  // namespace engine
