#pragma once

#include <functional>
#include <memory>
#include <vector>

union SDL_Event;

namespace engine {

class Component;
class Object;
class Runtime;

/// The app going out of the player's sight and coming back: on a phone the home key, a call
/// or another app (SDL's will-enter-background and did-enter-foreground), on the desktop the
/// window minimised or losing the focus, and restored or focused again.
///
/// The host acts at once on a change: sound is held while the app is away and goes on when
/// it is back. Saved progress needs nothing: every write reaches the disk before it returns.
/// Behaviours listen, and hear each change in order on the main thread at the start of the
/// next frame. On a phone that frame still runs before the app stops, so what a listener
/// does there (a pause panel) is on screen when the player returns.
class Lifecycle {
public:
    enum class State { Foreground, Background };
    using Listener = std::function<void(State)>;

    explicit Lifecycle(Runtime& rt) : rt_(rt) {}

    /// Takes an SDL event that moves the app in or out of sight; false for any other.
    bool feed(const SDL_Event& event);
    /// Moves the app to `state`. The same state again (the window minimised after it lost
    /// the focus) is no change.
    void change(State state);
    bool inBackground() const { return state_ == State::Background; }

    /// `listener` hears every later change for as long as `owner` lives.
    void listen(Component& owner, Listener listener);
    /// Tells the listeners the changes since the last call; the runtime's frame calls it.
    void dispatch();

private:
    struct Entry {
        std::weak_ptr<Object> owner;
        Listener listener;
    };
    /// Drops the listeners whose behaviours are gone.
    void forgetEnded();

    Runtime& rt_;
    State state_ = State::Foreground;
    std::vector<State> pending_;
    std::vector<Entry> listeners_;
};

}  // namespace engine
