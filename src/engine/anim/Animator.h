#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// One animated property of the animator's object or of a descendant named by `path`
/// ("" is the object itself, "a/b" a grandchild). Keys are (time, value); values between
/// keys are interpolated linearly, and the last key holds.
struct AnimationTrack {
    enum class Property { LocalPosition, LocalScale, Color, Alpha, Active, FillAmount };
    std::string path;
    Property property = Property::LocalPosition;
    struct Key {
        float time;
        Color value;  ///< x, y, z in r, g, b for vectors; r for single numbers
    };
    std::vector<Key> keys;
};

/// A named clip: tracks over `length` seconds, and messages sent to the animator's object
/// at given times (animation events).
struct AnimationClip {
    float length = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    struct Event {
        float time;
        std::string method;
    };
    std::vector<Event> events;
};

/// Plays named states (clips) on its object. A trigger, when fired, plays the state it
/// names. States and triggers are scene content.
class Animator : public Component {
public:
    void addState(const std::string& name, AnimationClip clip);
    void addTrigger(const std::string& trigger, const std::string& state);
    void setDefaultState(const std::string& name);  ///< played on Start

    /// Plays the state from its beginning; an unknown state is logged and ignored.
    void Play(const std::string& state);
    void SetTrigger(const std::string& trigger);
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }
    bool hasState(const std::string& name) const { return states_.count(name) != 0; }

    void Start() override;
    void Update() override;

private:
    /// A clip with each track's path split into names once, not every frame.
    struct State {
        AnimationClip clip;
        std::vector<std::vector<std::string>> trackPaths;
    };
    void apply(const State& state, float t);
    std::unordered_map<std::string, State> states_;
    std::unordered_map<std::string, std::string> triggers_;
    std::string default_;
    std::string current_;
    float time_ = 0;
    size_t nextEvent_ = 0;
};

}  // namespace engine
