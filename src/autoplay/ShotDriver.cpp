#include "autoplay/ShotDriver.h"

#include <algorithm>
#include <cmath>

#include "controls/ShotPowerScript.h"
#include "controls/SpinController.h"
#include "engine/app/Runtime.h"
#include "engine/render/Renderers.h"
#include "match/CueController.h"
#include "match/GameManager.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;
using Kind = InputEvent::Kind;

// The aim is done when the cue points within this of the plan; a drag that has not got
// there after this many frames is let go where it is (a real finger stops trying, too).
constexpr float kAimTolerance = 0.01f;
constexpr int kMostAimFrames = 240;
// The drag presses this far beside the cue ball (scene units) and moves across the screen
// by at most this many pixels a frame; it lets go and presses again short of the screen's
// edge.
constexpr float kPressBeside = 1.2f;
constexpr float kFastestMove = 24.f;
constexpr float kScreenMargin = 8.f;
// A first guess at the turn a pixel of drag gives; each frame's move corrects it.
constexpr float kFirstDegreesPerPixel = 0.05f;
// The cue ball in hand is carried at most this far a frame, as a finger slides it.
constexpr float kHandStep = 0.25f;
// Full spin moves the large ball's marker to just inside the edge of its disc.
constexpr float kSpinReach = SpinController::kMarkerRadius * 0.99f;

Camera* camera() { return Camera::main(); }

Vec2 screenOf(const Vec3& world) {
    Camera* cam = camera();
    const Vec3 s = cam ? cam->WorldToScreenPoint(world) : Vec3{};
    return {s.x, s.y};
}

Vec2 screenOf(const Ref<GameObject>& object) {
    GameObject* g = object.get();
    return g ? screenOf(g->transform().position()) : Vec2{};
}

CueController* cueController() { return GameManager::Instance().cueController.get(); }

float wrapDegrees(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

Vec3 cueBallPosition() {
    GameManager& gm = GameManager::Instance();
    GameObject* ball = gm.balls.empty() ? nullptr : gm.balls[0].get();
    return ball ? ball->transform().position() : Vec3{};
}

}  // namespace

float ShotDriver::cueDegrees() {
    CueController* cc = cueController();
    GameObject* detector = cc ? cc->posDetector.get() : nullptr;
    if (!detector) return 0;
    const Vec3 d = cueBallPosition() - detector->transform().position();
    return std::atan2(d.y, d.x) * 180.f / kPi;
}

Vec3 ShotDriver::spinOffset(float spin) {
    // The selector turns the marker's rise on the large ball into a strike point below or
    // above the cue ball's centre, at a twentieth of the scale.
    return {0, 0, -spin * kSpinReach / 20.f};
}

void ShotDriver::feed(Kind kind, Vec2 screen) { Input::feed({kind, screen}); }

void ShotDriver::play(const ShotPlan& plan) {
    plan_ = plan;
    released_ = false;
    frames_ = 0;
    degreesPerPixel_ = kFirstDegreesPerPixel;
    phase_ = Phase::AimPress;
}

void ShotDriver::pull(int strength) {
    plan_ = ShotPlan{};
    plan_.strength = strength;
    released_ = false;
    phase_ = Phase::PullWait;
}

void ShotDriver::placeCueBall(Vec2 target) {
    handTarget_ = target;
    phase_ = Phase::HandPress;
}

void ShotDriver::pressForAim() {
    // Beside the ball on the side with room, so a sideways drag passes above (or below) it
    // all the way and keeps turning the cue one way.
    const Vec3 ball = cueBallPosition();
    Vec2 world{ball.x, ball.y + kPressBeside};
    aboveBall_ = true;
    const Vec2 up = screenOf(Vec3{world.x, world.y, 0});
    if (up.y > float(Runtime::current().screenHeight()) * 0.8f) {
        world.y = ball.y - kPressBeside;
        aboveBall_ = false;
    }
    pointer_ = screenOf(Vec3{world.x, world.y, 0});
    pressX_ = pointer_.x;
    lastMove_ = 0;
    lastDegrees_ = cueDegrees();
    feed(Kind::Press, pointer_);
    phase_ = Phase::AimTurn;
}

void ShotDriver::turn() {
    const float now = cueDegrees();
    // Dragging right above the ball turns the cue clockwise, below it anticlockwise.
    const float sense = aboveBall_ ? -1.f : 1.f;
    if (lastMove_ != 0) {
        const float seen = wrapDegrees(now - lastDegrees_) / (lastMove_ * sense);
        if (seen > 1e-4f) degreesPerPixel_ = seen;
    }
    lastDegrees_ = now;
    const float error = wrapDegrees(plan_.aimDegrees - now);
    if (std::fabs(error) < kAimTolerance || ++frames_ > kMostAimFrames) {
        feed(Kind::Release, pointer_);
        lastMove_ = 0;
        phase_ = plan_.spin != 0 ? Phase::SpinOpen : Phase::PullWait;
        return;
    }
    float move = std::clamp(error / degreesPerPixel_, -kFastestMove, kFastestMove) * sense;
    const float width = float(Runtime::current().screenWidth());
    if (pointer_.x + move < kScreenMargin || pointer_.x + move > width - kScreenMargin) {
        // Out of room: lift the finger and start a new drag where this one began.
        feed(Kind::Release, pointer_);
        lastMove_ = 0;
        phase_ = Phase::AimPress;
        return;
    }
    pointer_.x += move;
    lastMove_ = move;
    feed(Kind::Move, pointer_);
}

void ShotDriver::step() {
    CueController* cc = cueController();
    ShotPowerScript* bar = ShotPowerScript::instance.get();
    if (!cc || !bar) {
        phase_ = Phase::Idle;
        return;
    }
    SpinController* spin = nullptr;
    if (GameObject* big = cc->cueSpinObject.get()) spin = big->GetComponent<SpinController>();

    switch (phase_) {
        case Phase::Idle:
            return;
        case Phase::AimPress:
            pressForAim();
            return;
        case Phase::AimTurn:
            turn();
            return;
        case Phase::SpinOpen:
            if (GameObject* icon = GameObject::Find("CueSpinIcon"))
                feed(Kind::Press, screenOf(icon->transform().position()));
            phase_ = Phase::SpinOpened;
            return;
        case Phase::SpinOpened:
            if (GameObject* icon = GameObject::Find("CueSpinIcon"))
                feed(Kind::Release, screenOf(icon->transform().position()));
            phase_ = Phase::SpinPress;
            return;
        case Phase::SpinPress:
            // The large ball fades in; its marker is pressed where it rests.
            if (!spin || !cc->spinShowed) {
                phase_ = Phase::PullWait;
                return;
            }
            pointer_ = screenOf(spin->circle1);
            feed(Kind::Press, pointer_);
            phase_ = Phase::SpinMove;
            return;
        case Phase::SpinMove: {
            // Up on the large ball is follow, down is draw.
            GameObject* marker = spin ? spin->circle1.get() : nullptr;
            const Vec3 at = marker ? marker->transform().position() : Vec3{};
            pointer_ = screenOf(Vec3{at.x, at.y + plan_.spin * kSpinReach, at.z});
            feed(Kind::Move, pointer_);
            phase_ = Phase::SpinRelease;
            return;
        }
        case Phase::SpinRelease:
            feed(Kind::Release, pointer_);
            phase_ = Phase::PullWait;
            return;
        case Phase::PullWait:
            // The bar ignores a new press until its last release has settled.
            if (!bar->mouseDown && !cc->spinShowed) phase_ = Phase::PullPress;
            return;
        case Phase::PullPress:
            pointer_ = screenOf(bar->cue);
            feed(Kind::Press, pointer_);
            phase_ = Phase::PullMove;
            return;
        case Phase::PullMove: {
            const Vec3 knob = bar->initialPos;
            const float fullest = bar->posEnd ? bar->posEnd->transform().position().y : knob.y;
            const float range = knob.y - fullest;
            const float fraction = (float(std::clamp(plan_.strength, 1, 50)) + 0.5f) / 50.f;
            pointer_ = screenOf(Vec3{knob.x, knob.y - range * fraction, knob.z});
            feed(Kind::Move, pointer_);
            phase_ = Phase::PullRelease;
            return;
        }
        case Phase::PullRelease:
            feed(Kind::Release, pointer_);
            released_ = true;
            phase_ = Phase::Idle;
            return;
        case Phase::HandPress: {
            const Vec3 ball = cueBallPosition();
            handAt_ = {ball.x, ball.y};
            feed(Kind::Press, screenOf(ball));
            phase_ = Phase::HandMove;
            return;
        }
        case Phase::HandMove: {
            const Vec2 d = handTarget_ - handAt_;
            const float left = std::hypot(d.x, d.y);
            handAt_ = left <= kHandStep ? handTarget_ : handAt_ + d * (kHandStep / left);
            feed(Kind::Move, screenOf(Vec3{handAt_.x, handAt_.y, 0}));
            if (left <= kHandStep) phase_ = Phase::HandRelease;
            return;
        }
        case Phase::HandRelease:
            feed(Kind::Release, screenOf(Vec3{handAt_.x, handAt_.y, 0}));
            phase_ = Phase::Idle;
            return;
    }
}
