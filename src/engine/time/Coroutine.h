#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

/// What a timed sequence is waiting for before the scheduler resumes it.
struct CoroutineWait {
    enum class Kind { None, Seconds, NextFrame } kind = Kind::None;
    float seconds = 0;
};

/// A timed sequence: a C++20 coroutine that a behaviour starts with `StartCoroutine`.
/// It runs on the game clock, is owned by its behaviour and ends with it (or with its
/// scene). Write `co_await WaitForSeconds{1.0f};` or `co_await NextFrame{};` inside.
class Coroutine {
public:
    struct promise_type {
        CoroutineWait wait;
        Coroutine get_return_object() {
            return Coroutine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    /// Runs the body up to its next wait; returns false once it has finished.
    bool resume() {
        if (done()) return false;
        handle_.promise().wait = {};
        handle_.resume();
        return !handle_.done();
    }
    const CoroutineWait& wait() const { return handle_.promise().wait; }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Suspends the sequence for this many seconds of the game clock.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept {
        h.promise().wait = {CoroutineWait::Kind::Seconds, seconds};
    }
    void await_resume() const noexcept {}
};

/// Suspends the sequence until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept {
        h.promise().wait = {CoroutineWait::Kind::NextFrame, 0};
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
