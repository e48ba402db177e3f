#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/app/Lifecycle.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"

namespace engine {

class PhysicsWorld;
class PrefsStore;

/// Draws the running scene. The SDL renderer implements it; headless runs have none.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void render() = 0;
};

/// The host: owns the scene's objects, the game clock, input, physics, prefs, audio and
/// platform services, and runs frames. One is current at a time (`current()`); the
/// game-engine style static accessors (Time, Input, GameObject::Find, ...) reach it.
class Runtime {
public:
    struct Config {
        int screenWidth = 1280;
        int screenHeight = 720;
        std::string prefsPath;  ///< empty: an in-memory store that never touches the disk
        int maxPhysicsStepsPerFrame = 8;
    };

    explicit Runtime(Config config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static bool exists();

    /// Runs one frame of `dt` game seconds (before the time scale): host messages, changes
    /// of the app's lifecycle, input, pending Starts, physics ticks, pointer events, frame
    /// ticks, delayed calls and timed sequences, deferred destruction and scene loads, then
    /// drawing.
    void frame(float dt);

    /// Scripts set the order in which behaviours of a type are called (lower first).
    template <class T>
    void setExecutionOrder(int order) {
        executionOrder_[std::type_index(typeid(T))] = order;
    }

    PhysicsWorld& physics() { return *physics_; }
    PrefsStore& prefs() { return *prefs_; }
    AudioBackend& audio() { return *audio_; }
    /// A new backend starts held when the app is in the background.
    void setAudio(std::unique_ptr<AudioBackend> audio);
    Lifecycle& lifecycle() { return lifecycle_; }
    void setRenderer(std::unique_ptr<RenderBackend> renderer);
    RenderBackend* renderer() { return renderer_.get(); }

    int screenWidth() const { return config_.screenWidth; }
    int screenHeight() const { return config_.screenHeight; }
    void setScreenSize(int w, int h);

    /// Every live object, roots and children, in creation order.
    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }

    struct Clock {
        double time = 0;
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float timeScale = 1;
        double fixedTime = 0;
        bool inFixed = false;
        long frameCount = 0;
        double accumulator = 0;
    };
    const Clock& clock() const { return clock_; }
    Clock& clock() { return clock_; }
    static constexpr float kFixedStep = 0.02f;

    struct InputState {
        bool down = false, up = false, held = false;
        Vec2 position, lastPosition, frameDelta;
        std::vector<KeyCode> keysUp, keysDown;
        std::string text;  ///< typed this frame, UTF-8
        float axisScale = 0.1f;
    };
    const InputState& input() const { return input_; }
    InputState& input() { return input_; }
    void feed(const InputEvent& e);

    // Used by the scene, component and platform layers.
    GameObject& createObject(std::string name, GameObject* parent);
    void destroyObject(GameObject* object);
    void destroyComponent(Component* component);
    void attachComponent(GameObject& object, std::shared_ptr<Component> component);
    void onActivated(GameObject& object);
    void onDeactivated(GameObject& object);
    void loadScene(const std::string& name);
    void registerScene(const std::string& name, std::function<void()> builder);
    bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    const std::string& activeScene() const { return activeScene_; }
    /// Loads a scene at once (outside a frame): the start of the game and tests.
    void loadSceneNow(const std::string& name);
    void postMessage(const std::string& object, const std::string& method);

    void invoke(Component& owner, const std::string& method, float delay);
    void cancelInvoke(Component& owner, const std::string* method);
    bool isInvoking(const Component& owner, const std::string& method) const;
    int startCoroutine(Component& owner, Coroutine routine);
    void stopCoroutine(Component& owner, int id);
    void stopAllCoroutines(Component& owner);

    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    std::shared_ptr<HostActivity> activity;
    std::string systemLanguage = "English";
    std::function<bool(const std::string&)> urlOpener;
    bool neverSleep = false;

private:
    struct Invocation {
        std::weak_ptr<Object> owner;
        Component* component;
        std::string method;
        double due;
        std::uint64_t seq;
    };
    struct Routine {
        std::weak_ptr<Object> owner;
        Component* component = nullptr;
        int id = 0;
        Coroutine co;
        double resumeAt = -1;  ///< game time; < 0 means next frame
        long frameStarted = 0;
        long lastFrame = -1;  ///< resumed at most once a frame
        bool running = false;
        bool dead = false;
    };
    void resumeRoutine(Routine& r);

    void awakeComponent(Component& c);
    void startPending();
    void runFixedSteps();
    void dispatchPointer();
    void updateBehaviours();
    void runInvokes();
    void runCoroutines();
    void endOfFrame();
    void processMessages();
    void beginInput();
    using ComponentList = std::vector<std::shared_ptr<Component>>;
    /// The live components that take one tick, in dispatch order. A walk holds the list it
    /// got: a rebuild makes a new one, so the walked list and every component in it stay
    /// alive and unchanged.
    struct TickList {
        unsigned char skipWhen;  ///< the Component::untickedHooks_ bit of this tick
        void (Component::*hook)();
        std::shared_ptr<const ComponentList> order;
        bool dirty = true;
    };
    void tick(TickList& ticks);
    void ordersChanged() { updateTicks_.dirty = fixedTicks_.dirty = true; }
    int orderOf(const Component& c) const;
    void flushAwakeQueue();
    void removeDestroyed();

    Config config_;
    Clock clock_;
    InputState input_;
    std::vector<InputEvent> pendingEvents_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::shared_ptr<Component>> components_;
    std::vector<std::weak_ptr<Component>> awakeQueue_;
    std::vector<std::weak_ptr<Component>> toStart_;
    TickList updateTicks_{Component::kNoUpdate, &Component::Update, {}};
    TickList fixedTicks_{Component::kNoFixedUpdate, &Component::FixedUpdate, {}};
    int sceneBuildDepth_ = 0;
    bool anyDestroyed_ = false;
    std::unordered_map<std::type_index, int> executionOrder_;
    std::unordered_map<std::string, std::function<void()>> scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    std::vector<Invocation> invocations_;
    std::uint64_t invokeSeq_ = 0;
    std::vector<std::unique_ptr<Routine>> routines_;
    int routineSeq_ = 0;
    std::mutex messagesMutex_;
    std::deque<std::pair<std::string, std::string>> messages_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<AudioBackend> audio_;
    Lifecycle lifecycle_{*this};
    std::unique_ptr<RenderBackend> renderer_;
    Ref<GameObject> pressedObject_;
    bool pointerOnUi_ = false;
    bool quit_ = false;
};

}  // namespace engine
