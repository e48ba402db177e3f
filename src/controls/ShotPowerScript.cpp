/*
 * Turns a vertical drag of the knob into a shot. OnMouseDown records where the pointer and the
 * drawn cue start, Update moves knob and cue while the press lasts, and OnMouseUp turns the knob's
 * last position into `steps` and raises the flags on the CueController. After a release
 * `deactivateDone` stops Update at once, while `mouseDown` falls only when the delayed
 * `deactivate` runs. Awake records the knob's resting place, from which the pull is measured.
 */
#include "controls/ShotPowerScript.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderers.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

constexpr float kDeactivateDelay = 0.5f;
constexpr int kFullStrength = 50;

/// The pointer's scene Y through the main camera.
float pointerSceneY() {
    Camera* camera = Camera::main();
    return camera ? camera->ScreenToWorldPoint(Input::mousePosition()).y : 0.f;
}

void play(const Ref<Animator>& animator, const char* state) {
    if (Animator* a = animator.get()) a->Play(state);
}

SpriteRenderer* indicatorSprite(const Ref<GameObject>& indicator) {
    GameObject* g = indicator.get();
    return g ? g->GetComponent<SpriteRenderer>() : nullptr;
}

void setPosition(const Ref<GameObject>& object, const Vec3& p) {
    if (GameObject* g = object.get()) g->transform().setPosition(p);
}

}  // namespace

// Invoke finds the method by this name.
ShotPowerScript::ShotPowerScript() { registerMethod("deactivate", &ShotPowerScript::deactivate); }

void ShotPowerScript::Awake() {
    instance = this;
    if (GameObject* white = GameObject::Find("WhiteBall"))
        cueScript = white->GetComponent<CueController>();
    if (GameObject* knob = cue.get()) initialPos = knob->transform().position();
    // With the knob at rest the pull is 0 and the grey 80/255, which the next line keeps as the
    // colour to return to after a shot.
    setIndicatorColor();
    if (SpriteRenderer* s = indicatorSprite(shotColorIndicator)) initColor = s->color;
    if (GameObject* root = mainObject.get()) anim = root->GetComponent<Animator>();
    play(anim, GameManager::Instance().roomOwner ? "MakeVisible" : "ShotPowerAnimation");
}

void ShotPowerScript::setIndicatorColor() {
    SpriteRenderer* s = indicatorSprite(shotColorIndicator);
    GameObject* knob = cue.get();
    if (!s || !knob) return;
    const float pull = std::fabs(knob->transform().position().y - initialPos.y);
    // Brightens with the pull: 2 units give (90 + 80) / 255, about 0.67.
    const float grey = (pull * 45.f + 80.f) / 255.f;
    s->color = {grey, grey, grey, s->color.a};
}

void ShotPowerScript::OnMouseDown() {
    mouseDown = true;
    initYPos = pointerSceneY();
    deactivateDone = false;
    if (GameObject* drawn = cueMain.get()) initMainCuePos = drawn->transform().position();
    if (GameObject* marker = cueMainMoveTo.get())
        initMainCouPositionDetector = marker->transform().position();
    if (GameObject* hand = GameManager::Instance().ballHand.get()) hand->SetActive(false);
    Log::line("mouse Down");
}

void ShotPowerScript::Update() {
    CueController* shooter = cueScript.get();
    GameObject* knob = cue.get();
    if (!mouseDown || deactivateDone || !shooter || !shooter->isServer || !knob) return;

    // The knob follows the pointer's movement since the press, not its position, so it does not
    // jump when pressed off its centre. With rest at 1, a press at 1.2 and the pointer now at 0.7,
    // the target is 0.5.
    const float t = initialPos.y + (pointerSceneY() - initYPos);
    // Pulling lowers Y, so this is the lower limit. Without `posEnd` it equals the resting place
    // and the knob cannot move.
    const float fullest = posEnd ? posEnd->transform().position().y : initialPos.y;
    if (t > initialPos.y) {
        knob->transform().setPosition(initialPos);
    } else {
        const Vec3 at = knob->transform().position();
        knob->transform().setPosition({at.x, t < fullest ? fullest : t, at.z});
    }
    const float pull = initialPos.y - knob->transform().position().y;
    // The drawn cue is sent half as far as the knob, from where it stood at the press toward the
    // marker.
    setPosition(cueMain, moveTowards(initMainCuePos, initMainCouPositionDetector, pull * 0.5f));
    setIndicatorColor();
}

void ShotPowerScript::OnMouseUp() {
    CueController* shooter = cueScript.get();
    if (GameManager::Instance().stopTimer || !shooter || !shooter->isServer) {
        Log::line("shot refused: the balls are rolling or it is not this side's turn");
        Invoke("deactivate", kDeactivateDelay);
        deactivateDone = true;
        // Does nothing once `mouseDown` is false, so it relies on `deactivate` being delayed.
        resetCue();
        return;
    }
    Invoke("deactivate", kDeactivateDelay);
    deactivateDone = true;

    GameObject* knob = cue.get();
    const float range = (posEnd ? posEnd->transform().position().y : initialPos.y) - initialPos.y;
    const float pulled = knob ? knob->transform().position().y - initialPos.y : 0.f;
    // The share of the full range, cut to a whole number: a pull of 0.5 in a range of 2 gives
    // 12.5, so 12. A range of 0 would divide by zero and counts as no pull.
    shooter->steps = range != 0 ? int(std::fabs(pulled / range) * kFullStrength) : 0;

    // A pull under a fiftieth of the range gives 0 steps: no shot is fired, but knob, cue and
    // colour still go back below.
    if (shooter->steps >= 1) {
        Log::line("shot the cue");
        play(anim, "ShotPowerAnimation");
        shooter->shouldShot = true;
        shooter->startShoot = true;
        if (GameObject* drawn = cueMain.get())
            for (Renderer* r : drawn->GetComponents<Renderer>()) r->setEnabled(false);
        GlobalGameHandler::isShoot = true;
        if (GameControllerScript* screen = GameControllerScript::gameController.get())
            screen->slideWidgetsOut();
    }

    // Has to follow the reading of `pulled`, which needs the knob where it was let go.
    if (knob) knob->transform().setPosition(initialPos);
    setPosition(cueMain, initMainCuePos);
    if (SpriteRenderer* s = indicatorSprite(shotColorIndicator)) s->color = initColor;
}

void ShotPowerScript::deactivate() { mouseDown = false; }

void ShotPowerScript::resetCue() {
    if (!mouseDown) return;
    Log::line("reset cue");
    if (GameObject* knob = cue.get()) {
        const Vec3 at = knob->transform().position();
        // Only the height is reset; the knob's other coordinates stay as they are.
        knob->transform().setPosition({at.x, initialPos.y, at.z});
    }
    setPosition(cueMain, initMainCuePos);
    if (SpriteRenderer* s = indicatorSprite(shotColorIndicator)) s->color = initColor;
}
