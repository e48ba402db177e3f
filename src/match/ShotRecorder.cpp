#include "match/ShotRecorder.h"

#include "controls/ShotPowerScript.h"
#include "engine/app/Runtime.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"

using namespace engine;

namespace {

constexpr int kMaxTicks = int(ShotRecorder::kMaxSeconds / Runtime::kFixedStep);
static_assert(sizeof(ShotRecorder::Key) == 40, "the cost of a shot is figured at 40 B a key");

bool drawn(const GameObject& g) {
    const auto* r = g.GetComponent<Renderer>();
    return g.activeInHierarchy() && r && r->enabled();
}

}  // namespace

std::size_t ShotRecorder::bytes() const {
    return keys_.capacity() * sizeof(Key) + sounds_.capacity() * sizeof(Sound) +
           last_.capacity() * sizeof(Pose) + emitters_.capacity() * sizeof(Emitter);
}

void ShotRecorder::FixedUpdate() {
    const CueController* cc = GameManager::Instance().cueController.get();
    if (!cc) return;
    // The recording starts on the strike's own tick: this runs after the cue controller's
    // tick (it is made after it) and before the world steps, so the first keys show the
    // balls as they lay when the cue met the ball.
    if (!cc->dataSent) {
        inShot_ = false;
        if (recording_) finish();
        noteCue();
        return;
    }
    if (!inShot_) {
        inShot_ = true;
        begin();
    }
    if (!recording_) return;
    record();
    listen();
    if (++ticks_ >= kMaxTicks) finish();
}

void ShotRecorder::noteCue() {
    const CueController* cc = GameManager::Instance().cueController.get();
    const ShotPowerScript* bar = ShotPowerScript::instance.get();
    const GameObject* pivot = cc ? cc->cue.get() : nullptr;
    const GameObject* stick = bar ? bar->cueMain.get() : nullptr;
    if (!pivot || !stick || !drawn(*stick)) return;
    // The pull draws the stick back while the bar is held; letting go hides it, so the
    // last place seen drawn is where the strike came from.
    aiming_.seen = true;
    aiming_.aim = pivot->transform().rotation();
    aiming_.stickDrawn = stick->transform().position();
    if (!bar->mouseDown) aiming_.stickAtRest = aiming_.stickDrawn;
}

void ShotRecorder::begin() {
    recording_ = true;
    ticks_ = 0;
    keys_.clear();
    sounds_.clear();
    strike_ = aiming_;
    const auto& balls = GameManager::Instance().balls;
    ballCount_ = int(balls.size());
    last_.assign(balls.size(), Pose{});
    emitters_.clear();
    for (int i = 0; i < ballCount_; ++i)
        if (GameObject* ball = balls[size_t(i)].get())
            for (AudioSource* source : ball->GetComponents<AudioSource>())
                emitters_.push_back({Ref<AudioSource>(source), i});
}

ShotRecorder::Pose ShotRecorder::poseOf(const GameObject& ball) const {
    const Transform& t = ball.transform();
    Pose pose{t.position(), t.rotation(), t.lossyScale().x, drawn(ball)};
    // The potted-ball tube stands far behind the cloth; the replay shows the table only.
    if (pose.position.z > LockZPosition::kWidgetEntry.z / 2) pose.shown = false;
    return pose;
}

void ShotRecorder::record() {
    const auto& balls = GameManager::Instance().balls;
    for (int i = 0; i < ballCount_ && i < int(balls.size()); ++i) {
        const GameObject* ball = balls[size_t(i)].get();
        Pose pose = ball ? poseOf(*ball) : last_[size_t(i)];
        if (!ball) pose.shown = false;
        if (ticks_ > 0 && pose == last_[size_t(i)]) continue;
        keys_.push_back({std::uint16_t(ticks_), std::uint8_t(i), pose});
        last_[size_t(i)] = pose;
    }
}

void ShotRecorder::listen() {
    // A sound counts as started when its emitter begins to play, or plays on at a new
    // volume: the balls set a click's or a cushion's volume each time they play one, so a
    // click that cuts off the one before is heard too.
    for (Emitter& e : emitters_) {
        const AudioSource* source = e.source.get();
        const bool playing = source && source->isPlaying();
        const float volume = source ? source->volume : 0.f;
        if (playing && (!e.playing || volume != e.volume) && last_[size_t(e.ball)].shown)
            sounds_.push_back({std::uint16_t(ticks_), volume, source->clip});
        e.playing = playing;
        e.volume = volume;
    }
}

void ShotRecorder::finish() {
    recording_ = false;
    keys_.shrink_to_fit();
    sounds_.shrink_to_fit();
}
