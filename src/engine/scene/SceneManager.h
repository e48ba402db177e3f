#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

/// A template object: a function that builds one in the running scene.
using Prefab = std::function<GameObject&()>;

/// Scenes are functions that build their objects. Loading a scene happens at the end of the
/// frame: every object not kept across loads is destroyed, then the builder runs and every
/// new object's Awake follows, in execution order.
class SceneManager {
public:
    static void registerScene(const std::string& name, std::function<void()> builder);
    static bool hasScene(const std::string& name);
    /// Loads at the end of this frame; an unknown name is logged and ignored.
    static void LoadScene(const std::string& name);
    static const std::string& activeScene();
};

}  // namespace engine
