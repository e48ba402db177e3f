/*
 * Plays keyed clips on an object and its descendants. Play selects a state by name, rewinds it and
 * applies its first frame; Update then advances the time, samples the tracks through apply and
 * sends the clip's due events to the object. Triggers are a second name table that leads to Play.
 * The current state is held by name and looked up on each Update, so an empty or unknown name
 * leaves the animator idle.
 */
#include "engine/anim/Animator.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {

// Empty pieces are dropped: "" gives no names, which resolve turns into the root itself, and
// "a//b" equals "a/b".
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> names;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (!part.empty()) names.push_back(part);
    return names;
}

// Gives null as soon as one name on the path is not found.
GameObject* resolve(GameObject& root, const std::vector<std::string>& names) {
    GameObject* g = &root;
    for (const std::string& name : names) {
        if (!g) break;
        g = g->transform().find(name);
    }
    return g;
}

// Keys must be in ascending time, as the first key at or after t ends the segment. With 0 at 1 s
// and 10 at 3 s, t = 1.5 gives f = 0.25 and the value 2.5. Two keys at one time make a jump: the
// earlier holds at that time, the later just after it.
Color sample(const AnimationTrack& track, float t) {
    const auto& k = track.keys;
    if (k.empty()) return {};
    if (t <= k.front().time) return k.front().value;
    for (size_t i = 1; i < k.size(); ++i) {
        if (t <= k[i].time) {
            const float span = k[i].time - k[i - 1].time;
            const float f = span > 0 ? (t - k[i - 1].time) / span : 1.f;
            const Color& a = k[i - 1].value;
            const Color& b = k[i].value;
            return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
                    a.a + (b.a - a.a) * f};
        }
    }
    return k.back().value;
}

void setColor(GameObject& g, const Color& c, bool alphaOnly) {
    auto paint = [&](Color& target) {
        // Single numbers are stored in r, so an alpha track's value is read from there and the
        // target's own colour stays.
        if (alphaOnly)
            target.a = c.r;
        else
            target = c;
    };
    if (auto* s = g.GetComponent<SpriteRenderer>()) paint(s->color);
    for (auto* gr : g.GetComponents<Graphic>()) paint(gr->color);
}

}  // namespace

void Animator::addState(const std::string& name, AnimationClip clip) {
    State state{std::move(clip), {}};
    // Reads the paths from state.clip, since the clip argument has already been moved from.
    for (const auto& track : state.clip.tracks) state.trackPaths.push_back(splitPath(track.path));
    states_[name] = std::move(state);
}

void Animator::addTrigger(const std::string& trigger, const std::string& state) {
    triggers_[trigger] = state;
}

void Animator::setDefaultState(const std::string& name) { default_ = name; }

void Animator::Start() {
    // A state played before Start wins over the default.
    if (!default_.empty() && current_.empty()) Play(default_);
}

void Animator::Play(const std::string& state) {
    auto it = states_.find(state);
    if (it == states_.end()) {
        Log::print("Animator on ", gameObject().name, " has no state ", state, "; ignored");
        return;
    }
    current_ = state;
    time_ = 0;
    nextEvent_ = 0;
    // Shows the first frame at once instead of leaving the old pose until the next Update. Events
    // at time 0 wait for that Update.
    apply(it->second, 0);
}

void Animator::SetTrigger(const std::string& trigger) {
    auto it = triggers_.find(trigger);
    if (it == triggers_.end()) {
        Log::print("Animator on ", gameObject().name, " has no trigger ", trigger, "; ignored");
        return;
    }
    Play(it->second);
}

void Animator::Update() {
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    const AnimationClip& clip = it->second.clip;
    // A finished clip holds its last frame once, then leaves the values to the code.
    if (!clip.loop && time_ >= clip.length) return;
    time_ += Time::deltaTime();
    float t = time_;
    // The overshoot is kept: in a 2 s loop, 1.95 + 0.1 becomes 0.05. A zero length must not reach
    // fmod, which would give NaN.
    if (clip.loop && clip.length > 0) {
        if (time_ >= clip.length) nextEvent_ = 0;
        time_ = t = std::fmod(time_, clip.length);
    }
    apply(it->second, std::min(t, clip.length));
    // A called method may destroy this animator; self then becomes empty and the loop ends before
    // touching a member. The method name is copied because the clip that owns it may go too.
    Ref<Animator> self(this);
    while (self && nextEvent_ < clip.events.size() && clip.events[nextEvent_].time <= t) {
        const std::string method = clip.events[nextEvent_++].method;
        gameObject().SendMessage(method);
    }
}

void Animator::apply(const State& state, float t) {
    for (size_t i = 0; i < state.clip.tracks.size(); ++i) {
        const AnimationTrack& track = state.clip.tracks[i];
        GameObject* target = resolve(gameObject(), state.trackPaths[i]);
        // Targets are looked up at each apply, so a missing descendant only silences its own
        // track.
        if (!target) continue;
        const Color v = sample(track, t);
        switch (track.property) {
            case AnimationTrack::Property::LocalPosition:
                target->transform().localPosition = {v.r, v.g, v.b};
                break;
            case AnimationTrack::Property::LocalScale:
                target->transform().localScale = {v.r, v.g, v.b};
                break;
            case AnimationTrack::Property::Color:
                setColor(*target, v, false);
                break;
            case AnimationTrack::Property::Alpha:
                setColor(*target, v, true);
                break;
            case AnimationTrack::Property::Active:
                // Interpolated keys switch halfway: from 1 at 0 s to 0 at 1 s, the object goes
                // inactive at 0.5 s.
                target->SetActive(v.r > 0.5f);
                break;
            case AnimationTrack::Property::FillAmount:
                if (auto* img = target->GetComponent<Image>()) img->fillAmount = v.r;
                break;
        }
    }
}

}  // namespace engine
