/*
 * Works the spin selector through presses, moves and releases, with a frame run after each so that
 * the scene meets them one at a time. A drag needs the large ball already open; setSpin does both
 * in order.
 */
#include "game/spin_support.h"

#include "controls/SpinController.h"
#include "match/CueController.h"

using namespace engine;

namespace spin {

namespace {

// Run after opening and after letting go, because a press made while the ball still fades does not
// move the marker.
constexpr float kFade = 0.3f;

Vec2 onBallScreen(const shot::Table& t, Vec2 offset) {
    const Vec3 c = selector(t).centre();
    return t.h.toScreen({c.x + offset.x, c.y + offset.y, c.z});
}

}  // namespace

Vec3 Selector::centre() const { return big.transform().position(); }

Selector selector(const shot::Table& t) {
    GameObject& big = *t.cue().cueSpinObject.get();
    GameObject& icon = *GameObject::Find("CueSpinIcon");
    return {icon,
            *icon.transform().find("SpinDot"),
            big,
            *big.transform().find("SpinMarker"),
            *big.transform().find("SpinBackdrop"),
            *big.GetComponent<SpinController>()};
}

void open(shot::Table& t) {
    const Vec2 at = t.h.toScreen(selector(t).icon.transform().position());
    t.h.press(at);
    t.h.step();
    t.h.release(at);
    t.h.step();
    t.h.runFor(kFade);
}

void drag(shot::Table& t, Vec2 from, Vec2 to, int frames) {
    const Vec2 a = onBallScreen(t, from), b = onBallScreen(t, to);
    t.h.press(a);
    t.h.step();
    // Starting at 1 makes the last move land exactly on the target: 6 frames give 1/6 up to 1.
    // With 0 frames the loop and its division are skipped, leaving a plain tap.
    for (int i = 1; i <= frames; ++i) {
        const float f = float(i) / float(frames);
        t.h.move({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        t.h.step();
    }
    t.h.release(b);
    t.h.step();
    t.h.runFor(kFade);
}

void setSpin(shot::Table& t, Vec2 onBall) {
    open(t);
    drag(t, onBall, onBall, 0);
}

}  // namespace spin
