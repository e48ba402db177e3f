#include "screen/ShotReplay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/FakeShadowController.h"
#include "controls/ShotPowerScript.h"
#include "engine/app/Runtime.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "localization/Localization.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

constexpr float kTick = Runtime::kFixedStep;
/// The stroke: the stick, held drawn back, comes through in this long before the strike and
/// stays at the ball this long after it.
constexpr float kStroke = 0.15f;
constexpr float kFollowThrough = 0.25f;
/// Sounds that may ring at once; a break's clicks come close together.
constexpr int kVoices = 8;

Vec3 lerp(const Vec3& a, const Vec3& b, float k) { return a + (b - a) * k; }

/// The shorter way between two turns, close enough for one physics tick.
Quat nlerp(const Quat& a, Quat b, float k) {
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k,
                a.w + (b.w - a.w) * k}
        .normalized();
}

/// How a ball looked `tick` ticks after the strike. A ball has a key only when it changed, so
/// it held its key's look until the tick before the next key and went over to that one
/// within the tick.
ShotRecorder::Pose poseAt(const std::vector<ShotRecorder::Key>& track, float tick) {
    const auto next =
        std::upper_bound(track.begin(), track.end(), tick,
                         [](float t, const ShotRecorder::Key& k) { return t < k.tick; });
    if (next == track.begin()) return track.front().pose;
    const ShotRecorder::Pose& from = std::prev(next)->pose;
    if (next == track.end()) return from;
    const ShotRecorder::Pose& to = next->pose;
    const float k = tick - float(next->tick - 1);
    if (k <= 0) return from;
    if (!from.shown || !to.shown) return from;
    return {lerp(from.position, to.position, k), nlerp(from.rotation, to.rotation, k),
            from.scale + (to.scale - from.scale) * k, true};
}

bool panelUp() {
    const GameControllerScript* screen = GameControllerScript::gameController.get();
    return !screen || activeSelf(screen->LevelPausePanel) || activeSelf(screen->levelComptext) ||
           activeSelf(screen->levelfailtxt) || activeSelf(screen->CustomAdPanel);
}

void setDrawn(const Ref<GameObject>& object, bool drawn) {
    if (GameObject* g = object.get())
        if (auto* r = g->GetComponent<Renderer>()) r->setEnabled(drawn);
}

}  // namespace

void ShotReplay::Awake() {
    instance = this;
    for (int i = 0; i < kVoices; ++i)
        voices_.emplace_back(&gameObject().AddComponent<AudioSource>());
}

bool ShotReplay::canOpen() const {
    const ShotRecorder* shot = recorder.get();
    const CueController* cc = GameManager::Instance().cueController.get();
    return shot && shot->ready() && cc && !cc->dataSent && !cc->ballsInMovement &&
           !cc->shouldShot && !cc->movingWhiteBall && !cc->spinShowed &&
           !GlobalGameHandler::isShoot && !GlobalGameHandler::levelfail && !panelUp();
}

void ShotReplay::Update() {
    if (!open_) {
        const bool offered = canOpen();
        if (activeSelf(button) != offered) setActive(button, offered);
        return;
    }
    // A panel that comes up (pause in the background, the level's end) ends the replay.
    if (panelUp()) {
        close();
        return;
    }
    // A tap closes it: a press made while it shows, let go anywhere but on its own controls.
    // The press that opened it began before, so its release does not.
    if (Input::GetMouseButtonDown(0)) pressedWhileOpen_ = true;
    if (Input::GetMouseButtonUp(0)) {
        const bool tap = pressedWhileOpen_ && !tookPress_;
        pressedWhileOpen_ = tookPress_ = false;
        if (tap) {
            close();
            return;
        }
    }
    if (!recorder) {
        close();
        return;
    }
    time_ += Time::deltaTime() * speed_;
    const float end = float(recorder->ticks() - 1) * kTick + kEndHold;
    if (time_ > end) {
        ++passes_;
        time_ = -kLeadIn;
        nextSound_ = 0;
    }
    playSoundsUpTo(time_);
    show(time_);
}

float ShotReplay::length() const {
    const ShotRecorder* shot = recorder.get();
    return shot ? kLeadIn + float(shot->ticks() - 1) * kTick + kEndHold : 0.f;
}

void ShotReplay::open() {
    if (open_ || !canOpen()) return;
    open_ = true;
    time_ = -kLeadIn;
    nextSound_ = 0;
    passes_ = 0;
    pressedWhileOpen_ = tookPress_ = false;
    setActive(button, false);
    hideLive();
    build();
    setActive(overlay, true);
    showSpeed();
    show(time_);
}

void ShotReplay::close() {
    if (!open_) return;
    open_ = false;
    for (const auto& voice : voices_)
        if (AudioSource* v = voice.get()) v->Stop();
    for (const StandIn& s : balls_) {
        GameObject::Destroy(s.ball.get());
        GameObject::Destroy(s.shadow.get());
    }
    balls_.clear();
    tracks_.clear();
    tableCentre_ = nullptr;
    GameObject::Destroy(stick_.get());
    stick_ = nullptr;
    restoreLive();
    setActive(overlay, false);
}

void ShotReplay::toggleSpeed() {
    speed_ = speed_ == 1.f ? kHalfSpeed : 1.f;
    tookPress_ = true;
    showSpeed();
}

void ShotReplay::showSpeed() {
    if (Text* caption = speedCaption.get())
        caption->text = Localization::Get(speed_ == 1.f ? "ReplayFullSpeed" : "ReplayHalfSpeed");
}

void ShotReplay::hideDrawn(GameObject& g) {
    for (Renderer* r : g.GetComponents<Renderer>())
        if (r->enabled()) {
            r->setEnabled(false);
            hidden_.emplace_back(r);
        }
    for (const auto& child : g.transform().children())
        if (GameObject* c = child.get()) hideDrawn(*c);
}

void ShotReplay::hideLive() {
    // The balls in play, and what is drawn at them. Balls out of play are left alone: the
    // game still puts them away and rolls them down the tube on its own clock.
    for (const auto& ref : GameManager::Instance().balls) {
        GameObject* ball = ref.get();
        const auto* play = ball ? ball->GetComponent<LockZPosition>() : nullptr;
        if (!play || !play->ballActive || !ball->activeInHierarchy()) continue;
        hideDrawn(*ball);
        if (const auto* shade = ball->GetComponent<FakeShadowController>())
            if (GameObject* s = shade->shadow.get()) hideDrawn(*s);
    }
    if (CueController* cc = GameManager::Instance().cueController.get()) {
        if (GameObject* cue = cc->cue.get()) {
            aimAtOpen_ = cue->transform().localRotation;
            hideDrawn(*cue);
        }
        if (GameObject* hand = cc->ballHand.get()) hideDrawn(*hand);
        // The aiming step redraws its lines every frame, so they go as a group.
        if (activeSelf(cc->targetLine)) {
            hiddenLines_ = cc->targetLine;
            setActive(hiddenLines_, false);
        }
    }
}

void ShotReplay::restoreLive() {
    for (const auto& r : hidden_)
        if (Renderer* renderer = r.get()) renderer->setEnabled(true);
    hidden_.clear();
    setActive(hiddenLines_, true);
    hiddenLines_ = nullptr;
    // A drag on the replay turns the cue as any drag does; the aim stays the player's.
    if (CueController* cc = GameManager::Instance().cueController.get())
        if (GameObject* cue = cc->cue.get()) cue->transform().localRotation = aimAtOpen_;
}

void ShotReplay::build() {
    const ShotRecorder& shot = *recorder;
    tracks_.assign(size_t(shot.ballCount()), {});
    for (const ShotRecorder::Key& key : shot.keys())
        if (key.ball < tracks_.size()) tracks_[key.ball].push_back(key);

    const auto& live = GameManager::Instance().balls;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        StandIn standIn;
        const GameObject* ball = i < live.size() ? live[i].get() : nullptr;
        const auto* mesh = ball ? ball->GetComponent<MeshRenderer>() : nullptr;
        if (mesh && !tracks_[i].empty()) {
            GameObject& g = GameObject::Create("Replay" + ball->name, &gameObject());
            auto& look = g.AddComponent<MeshRenderer>();
            look.shape = mesh->shape;
            look.material = mesh->material;
            look.radius = mesh->radius;
            look.overlay = mesh->overlay;
            look.sortingLayerName = mesh->sortingLayerName;
            look.sortingOrder = mesh->sortingOrder;
            standIn.ball = &g;
            const auto* shade = ball->GetComponent<FakeShadowController>();
            const GameObject* shadow = shade ? shade->shadow.get() : nullptr;
            if (const auto* picture = shadow ? shadow->GetComponent<SpriteRenderer>() : nullptr) {
                GameObject& s = GameObject::Create("ReplayShadow" + ball->name, &gameObject());
                auto& copy = s.AddComponent<SpriteRenderer>();
                copy.sprite = picture->sprite;
                copy.size = picture->size;
                copy.color = picture->color;
                copy.sortingLayerName = picture->sortingLayerName;
                copy.sortingOrder = picture->sortingOrder;
                s.transform().localScale = shadow->transform().localScale;
                standIn.shadow = &s;
                tableCentre_ = shade->table;
            }
        }
        balls_.push_back(standIn);
    }

    const ShotPowerScript* bar = ShotPowerScript::instance.get();
    const GameObject* stick = bar ? bar->cueMain.get() : nullptr;
    if (const auto* picture = stick ? stick->GetComponent<SpriteRenderer>() : nullptr) {
        GameObject& g = GameObject::Create("ReplayCue", &gameObject());
        auto& copy = g.AddComponent<SpriteRenderer>();
        copy.sprite = picture->sprite;
        copy.size = picture->size;
        copy.color = picture->color;
        copy.sortingLayerName = picture->sortingLayerName;
        copy.sortingOrder = picture->sortingOrder;
        g.transform().localScale = stick->transform().lossyScale();
        stick_ = &g;
    }
}

void ShotReplay::show(float time) {
    const float tick = time / kTick;
    const GameObject* centre = tableCentre_.get();
    for (size_t i = 0; i < balls_.size(); ++i) {
        GameObject* g = balls_[i].ball.get();
        if (!g) continue;
        const ShotRecorder::Pose pose = poseAt(tracks_[i], tick);
        g->transform().setPosition(pose.position);
        g->transform().setRotation(pose.rotation);
        g->transform().localScale = Vec3{pose.scale, pose.scale, pose.scale};
        setDrawn(balls_[i].ball, pose.shown);

        // The shadow lies as the live one does: just behind the ball, pushed a little away
        // from the table's middle, and only while the ball is on the cloth.
        GameObject* s = balls_[i].shadow.get();
        if (!s) continue;
        const Vec3 at = pose.position;
        const Vec3 away = centre ? (at - centre->transform().position()).normalized() *
                                       FakeShadowController::kOffset
                                 : Vec3::zero();
        s->transform().setPosition(
            {at.x + away.x, at.y + away.y, at.z + FakeShadowController::kOffset});
        setDrawn(balls_[i].shadow, pose.shown && std::fabs(at.z) <= LockZPosition::kClothTolerance);
    }
    showStick(time);
}

void ShotReplay::showStick(float time) {
    GameObject* g = stick_.get();
    if (!g) return;
    const ShotRecorder::Strike& strike = recorder->strike();
    const bool drawn = strike.seen && time <= kFollowThrough;
    setDrawn(stick_, drawn);
    if (!drawn) return;
    // Held back, then through to the ball, quickening as a stroke does.
    const float k = std::clamp((time + kStroke) / kStroke, 0.f, 1.f);
    g->transform().setPosition(lerp(strike.stickDrawn, strike.stickAtRest, k * k));
    g->transform().setRotation(strike.aim);
}

void ShotReplay::playSoundsUpTo(float time) {
    const auto& sounds = recorder->sounds();
    for (; nextSound_ < sounds.size() && float(sounds[nextSound_].tick) * kTick <= time;
         ++nextSound_) {
        AudioSource* voice = nullptr;
        for (const auto& v : voices_)
            if (AudioSource* free = v.get(); free && !free->isPlaying()) {
                voice = free;
                break;
            }
        if (!voice) voice = voices_[nextVoice_++ % voices_.size()].get();
        if (!voice) continue;
        voice->clip = sounds[nextSound_].clip;
        voice->volume = sounds[nextSound_].volume;
        voice->Play();
    }
}
