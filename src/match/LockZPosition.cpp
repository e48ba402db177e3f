/*
 * Takes a ball from play into a pocket and on to the potted-ball tube. Contacts play sounds and
 * write the facts of the shot into GameManager; a pocket trigger starts `pocketing`, which takes
 * the ball out of play and starts its drop. The cue ball is then deactivated, and `Update`
 * restores it once `ballActive` is true again. An object ball is hidden and later placed in the
 * tube, with `messageTime` shared between the balls to space out their arrivals.
 */
#include "match/LockZPosition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/StaticStrings.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

// Indexes into `audioSources`, which `Awake` fills in the order `GetComponents` returns, so the
// ball's audio components must be in this order.
constexpr int kClickSound = 0;
constexpr int kDropSound = 1;
constexpr int kCushionSound = 2;
constexpr int kRollSound = 3;

constexpr float kPottedScale = 0.33f;
/// A potted ball is seen to drop for this long, ending this deep in the hole; the cue ball
/// shrinks to this share of its size (it is put away soon after).
constexpr float kDropSeconds = 0.3f;
constexpr float kDropDepth = 0.3f;
constexpr float kCueBallDroppedScale = 0.5f;
constexpr float kPlacementSpacing = 2.0f;
constexpr float kPottedMass = 0.1f;
constexpr float kPottedDrag = 0.12f;
constexpr float kPottedAngularDrag = 0.45f;

// Sum of the axis speeds rather than the true length: (3, 4, 0) gives 7, where the length is 5.
float l1Speed(const Vec3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

// True for both "Ball" and "WhiteBall".
bool isBall(const std::string& tag) { return tag.find("Ball") != std::string::npos; }

bool cueControllerIsServer() {
    CueController* cc = GameManager::Instance().cueController.get();
    return cc && cc->isServer;
}

}  // namespace

// `Invoke` calls methods by these names, so a method that is to be delayed must be registered here
// under the same string.
LockZPosition::LockZPosition() {
    registerMethod("deactiveWhite", &LockZPosition::deactiveWhite);
    registerMethod("disableMeshRenderer", &LockZPosition::disableMeshRenderer);
    registerMethod("showMessage", &LockZPosition::showMessage);
    registerMethod("setBallMoved", &LockZPosition::setBallMoved);
}

void LockZPosition::Awake() {
    audioSources.clear();
    for (AudioSource* source : gameObject().GetComponents<AudioSource>())
        audioSources.emplace_back(source);
    rigid = gameObject().GetComponent<Rigidbody>();
    if (auto* mesh = gameObject().GetComponent<MeshRenderer>())
        mesh->sortingLayerName = "tableLayer";
    // Kept so that `backInPlay` can return the ball to the layer it started on.
    playLayer_ = gameObject().layer();
}

void LockZPosition::Update() {
    // Nothing in this class sets `ballActive` back to true, so finding it true on a dropped ball
    // means that other code has returned the ball to play.
    if (ballActive && dropped_) backInPlay();
    Rigidbody* body = rigid.get();
    if (!body) return;
    // The linear limit is compared with the squared speed, so 0.005 stands for a speed of about
    // 0.07; the angular limit is compared with the plain magnitude.
    const bool still = body->velocity().sqrMagnitude() < minVelocity &&
                       body->angularVelocity().magnitude() < minAngularVelocity;
    if (ballActive && still) body->Sleep();
    // Stops the rolling sound once, when the ball has settled in the tube. `ballMoved` turns true
    // a second after the placement, so a ball that has not yet begun to roll is not taken for one
    // that has finished.
    if (ballMoved && !audioDisabled && still) {
        Log::line("AUDIO STOP");
        if (audioSources.size() > kRollSound)
            if (AudioSource* roll = audioSources[kRollSound].get()) roll->Stop();
        audioDisabled = true;
    }
}

void LockZPosition::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject) return;
    const std::string& self = gameObject().tag;
    const std::string& other = collision.gameObject->tag;
    GameManager& gm = GameManager::Instance();
    const float selfSpeed = l1Speed(collision.selfVelocity);
    const bool cushion = isBall(self) && other == "bumper";

    if (cushion && audioSources.size() > kCushionSound)
        if (AudioSource* thump = audioSources[kCushionSound].get()) {
            // A speed sum of 8 gives volume 1.
            thump->setVolume(selfSpeed * 0.125f);
            thump->Play();
        }
    // Cushion contacts before the cue ball's first contact with another ball are not counted.
    if (cushion && gm.firstBallTouched) ++gm.ballTouchedBand;

    if (isBall(self) && isBall(other) && !audioSources.empty())
        if (AudioSource* click = audioSources[kClickSound].get()) {
            // A ball out of play clicks once, at a fixed volume. In play the slower of the two
            // balls sets the volume: speed sums of 6 and 2 give 0.2.
            if (!ballActive) {
                if (!ballInactivePlayedAudio) {
                    ballInactivePlayedAudio = true;
                    click->setVolume(0.6f);
                    click->Play();
                }
            } else {
                click->setVolume(std::min(selfSpeed, l1Speed(collision.otherVelocity)) / 10.f);
                click->Play();
            }
        }

    if (self != "WhiteBall" && cushion) {
        auto& list = gm.ballTouchBeforeStrike;
        if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(self);
    }

    if (self == "WhiteBall" && isBall(other) && other != "WhiteBall" && cueControllerIsServer())
        gm.firstBallTouched = true;
}

void LockZPosition::OnTriggerEnter(Collider& other) {
    // The coroutine can run on long after this call, so it gets the tag and position by value
    // instead of a reference to the collider.
    StartCoroutine(pocketing(other.gameObject().tag, other.transform().position()));
}

Coroutine LockZPosition::pocketing(std::string volumeTag, Vec3 hole) {
    Log::print("TRIGGER: ", volumeTag);
    // `poted` keeps an object ball from being counted twice if it meets another pocket trigger.
    // The cue ball's branch returns without setting it, so the cue ball can be potted again.
    if (poted || volumeTag.find("Pot") == std::string::npos) co_return;
    // The pocket has already stopped the ball on its lip and taken it out of reach of the
    // balls in play; from here it only drops.
    hole_ = hole;
    if (audioSources.size() > kDropSound)
        if (AudioSource* drop = audioSources[kDropSound].get()) drop->Play();
    GameManager& gm = GameManager::Instance();
    // A pot adds to the cushion count even if no cushion was touched.
    ++gm.ballTouchedBand;
    Log::line("POT");

    GameObject& ball = gameObject();
    // Potting the cue ball is a fault: this branch leaves before the valid pot and the ball count
    // are touched.
    if (ball.tag == "WhiteBall") {
        gm.wasFault = true;
        isStiger = true;
        gm.faultMessage = StaticStrings::potedCueBall;
        DisableWhiteBall();
        GlobalGameHandler::WhiteBallPoted = true;
        co_return;
    }

    if (cueControllerIsServer()) gm.validPot = true;
    poted = true;
    DisableBall(ball.tag);
    if (ball.tag == "Ball") {
        GlobalGameHandler::isballPocket = true;
        // From here `isBall` is false for this ball, so its later contacts make no click or
        // cushion sound and add nothing to the facts of the shot.
        ball.tag = "Untagged";
        ++GlobalGameHandler::ballNumber;
        CheckBallTags();
        // It shrinks to its size in the tube as it drops (dropIntoHole), under the widget.
        if (GameControllerScript* screen = GameControllerScript::gameController.get())
            if (Animator* widget = screen->ballpots.get())
                ball.transform().setParent(&widget->gameObject(), true);
        co_await WaitForSeconds{1.0f};
    }
    // With the wait above, a ball tagged "Ball" gets its tube mass and drag 2 seconds after the
    // pot, ahead of the placement, which comes at 3.5 seconds or later.
    co_await WaitForSeconds{1.0f};

    if (Rigidbody* body = rigid.get()) {
        body->setVelocity(velocity);
        body->setMass(kPottedMass);
        body->drag = kPottedDrag;
        body->angularDrag = kPottedAngularDrag;
    }
}

void LockZPosition::CheckBallTags() {
    const auto ballCount = GameManager::Instance().balls.size();
    Log::print("Ball Number", GlobalGameHandler::ballNumber, "  balls length  ", ballCount);
    // The list includes the cue ball, so 16 entries are complete at 15 pots. The cast comes before
    // the subtraction, so an empty list gives -1 and cannot match.
    if (GlobalGameHandler::ballNumber == static_cast<int>(ballCount) - 1) {
        Log::line("level succesflag");
        GlobalGameHandler::LevelCompleteFlag = true;
    }
}

void LockZPosition::DisableWhiteBall() {
    Log::line("Disable White ball");
    // Must be false before the drop starts: if it were true, `Update` would undo the drop and the
    // coroutine would quit at its next frame.
    ballActive = false;
    StartCoroutine(dropIntoHole(kCueBallDroppedScale));
    // Leaves the 0.3-second drop time to play out before the object is deactivated.
    Invoke("deactiveWhite", 1.0f);
}

void LockZPosition::DisableBall(const std::string&) {
    Log::line("Disable");
    if (auto* sphere = gameObject().GetComponent<SphereCollider>()) sphere->setMaterial(material);
    ballActive = false;
    StartCoroutine(dropIntoHole(kPottedScale));
    // The ball stays hidden from here until `movePosition` shows it again at the tube.
    Invoke("disableMeshRenderer", 1.0f);
    Invoke("showMessage", 3.5f);
}

Coroutine LockZPosition::dropIntoHole(float endScale) {
    dropped_ = true;
    Rigidbody* body = rigid.get();
    if (body) {
        // Physics must not move the ball while the coroutine sets its position by hand.
        body->setConstraints(FreezePosition);
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
    }
    Transform& t = gameObject().transform();
    const Vec3 from = t.position();
    // Larger z is deeper. The depth is measured from the ball's own z, not the pocket's, so a ball
    // at 0 ends at 0.3.
    const Vec3 to{hole_.x, hole_.y, from.z + kDropDepth};
    const Vec3 fromScale = t.localScale;
    const Vec3 toScale{endScale, endScale, endScale};
    // Falling: slow at the lip, quicker as it goes.
    for (float elapsed = 0; elapsed < kDropSeconds;) {
        co_await NextFrame{};
        if (ballActive) co_return;  // put back in play meanwhile
        elapsed += Time::deltaTime();
        const float k = std::min(elapsed / kDropSeconds, 1.f);
        // Halfway through the time, at 0.15 seconds, k is 0.5 and the ball has covered a quarter
        // of the way.
        const float fall = k * k;
        // The last step assigns the end values outright, so no rounding error remains.
        t.setPosition(k < 1 ? from + (to - from) * fall : to);
        t.localScale = k < 1 ? fromScale + (toScale - fromScale) * fall : toScale;
    }
}

void LockZPosition::backInPlay() {
    dropped_ = false;
    gameObject().setLayer(playLayer_);
    gameObject().transform().localScale = Vec3::one();
    // Replaces the full position freeze of the drop: x and y are free again, while z stays fixed
    // to hold the ball on the cloth.
    if (Rigidbody* body = rigid.get()) body->setConstraints(FreezePositionZ);
}

void LockZPosition::deactiveWhite() { gameObject().SetActive(false); }

void LockZPosition::disableMeshRenderer() {
    if (auto* mesh = gameObject().GetComponent<MeshRenderer>()) mesh->setEnabled(false);
}

void LockZPosition::showMessage() {
    GameManager& gm = GameManager::Instance();
    const float sinceLast = Time::time() - gm.messageTime;
    Log::print("Time diff: ", sinceLast);
    // If the last placement was at 10.0, a call at 12.5 places the ball at once, while a call at
    // 10.5 waits another 1.5 seconds.
    if (sinceLast > kPlacementSpacing) {
        movePosition();
        Log::line("Move Position");
        gm.messageTime = Time::time();
    } else {
        Log::line("Show message with delay");
        StartCoroutine(showMessageWithDelay(kPlacementSpacing - sinceLast));
    }
}

Coroutine LockZPosition::showMessageWithDelay(float delayTime) {
    co_await WaitForSeconds{delayTime};
    movePosition();
    // Stamped after the wait, so the next gap is measured from the actual placement and not from
    // the request.
    GameManager::Instance().messageTime = Time::time();
}

void LockZPosition::movePosition() {
    Log::line("Play sound!!");
    if (audioSources.size() > kRollSound)
        if (AudioSource* roll = audioSources[kRollSound].get()) roll->Play();
    Rigidbody* body = rigid.get();
    if (body) {
        body->setConstraints(RigidbodyConstraints::None);  // free to roll down the tube
        body->Sleep();
    }
    if (auto* mesh = gameObject().GetComponent<MeshRenderer>()) mesh->setEnabled(true);
    gameObject().transform().setPosition(widgetEntry());
    Invoke("setBallMoved", 1.0f);
}

void LockZPosition::setBallMoved() { ballMoved = true; }

// Looks the tube up on each call, and falls back to the fixed point if the controller, the widget
// or its "Tube" child is missing.
Vec3 LockZPosition::widgetEntry() {
    GameControllerScript* screen = GameControllerScript::gameController.get();
    Animator* widget = screen ? screen->ballpots.get() : nullptr;
    GameObject* tube = widget ? widget->gameObject().transform().find("Tube") : nullptr;
    return tube ? tube->transform().position() : kWidgetEntry;
}
