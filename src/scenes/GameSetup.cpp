#include "scenes/GameSetup.h"

#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

void buildLoadingScene() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 0, -10};
    auto& camera = cam.AddComponent<Camera>();
    camera.backgroundColor = Color::rgb255(12, 40, 28);
}

}  // namespace

void registerGame(const LaunchOptions&) { SceneManager::registerScene("Loading", buildLoadingScene); }

std::string startScene(const LaunchOptions& options) {
    return options.scene.empty() ? "Loading" : options.scene;
}
