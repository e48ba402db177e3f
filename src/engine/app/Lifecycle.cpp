/*
 * Turns SDL window and app events into one foreground/background state and spreads each change in
 * two steps. The event path and direct callers both end in change, which drops repeats, pauses or
 * resumes the audio at once and queues the new state. The queue waits until dispatch runs inside a
 * frame and hands each state, oldest first, to the listeners whose owners still live. Listeners
 * hold their owner weakly, so an entry does not keep its behaviour alive.
 */
#include "engine/app/Lifecycle.h"

#include <SDL_events.h>

#include <algorithm>
#include <optional>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"

namespace engine {

namespace {

std::optional<Lifecycle::State> stateAfter(const SDL_Event& event) {
    using State = Lifecycle::State;
    switch (event.type) {
        case SDL_APP_WILLENTERBACKGROUND:
            return State::Background;
        case SDL_APP_DIDENTERFOREGROUND:
            return State::Foreground;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    return State::Background;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    return State::Foreground;
                default:
                    return std::nullopt;
            }
        default:
            return std::nullopt;
    }
}

}  // namespace

bool Lifecycle::feed(const SDL_Event& event) {
    const std::optional<State> next = stateAfter(event);
    if (next) change(*next);
    // True means the event was one of these kinds, even when the state stayed as it was.
    return next.has_value();
}

void Lifecycle::change(State state) {
    if (state == state_) return;
    state_ = state;
    Log::print(inBackground() ? "app: in the background; sound held"
                              : "app: back in the foreground; sound goes on");
    // inBackground() reads state_, so this has to follow the assignment above.
    rt_.audio().setPaused(inBackground());
    pending_.push_back(state);
}

void Lifecycle::listen(Component& owner, Listener listener) {
    // Clearing here as well keeps dead entries from piling up while no change comes to dispatch.
    forgetEnded();
    listeners_.push_back({owner.weak_from_this(), std::move(listener)});
}

void Lifecycle::forgetEnded() {
    std::erase_if(listeners_, [](const Entry& e) {
        const auto owner = e.owner.lock();
        return !owner || owner->isDestroyed();
    });
}

void Lifecycle::dispatch() {
    if (pending_.empty()) return;
    // The queue is emptied before the calls, so a change made by a listener waits for the next
    // dispatch.
    const std::vector<State> changes = std::move(pending_);
    pending_.clear();
    // A listener may add listeners, or end its own or another's object: the walk goes over
    // a copy and asks each owner whether it still lives just before its call.
    for (const State state : changes)
        for (const Entry& entry : std::vector(listeners_)) {
            const auto owner = entry.owner.lock();
            if (owner && !owner->isDestroyed()) entry.listener(state);
        }
    forgetEnded();
}

}  // namespace engine
