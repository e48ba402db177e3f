/*
 * Runs a whole game scene for the rules tests: it prepares preferences and process-wide state,
 * loads the scene, then lets a test place balls, aim, shoot and wait for results. Game time moves
 * mostly through run(), which steps the harness frame by frame and records each message bubble it
 * sees start. The waiting methods build on run() and look either for new log lines or for newly
 * recorded bubbles. Much of the state sits in singletons that the constructor resets, so
 * references obtained from one Match should not outlive it.
 */
#include "game/rules_match.h"

#include <cmath>
#include <stdexcept>

#include "controls/ShotPowerScript.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UI.h"
#include "frontend/InitMenuScript.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace rules {

namespace {

constexpr float kPi = 3.14159265358979f;

/// Where parked balls wait, well clear of every table.
constexpr float kParkX = 60.f;

// Throwing abandons the Match constructor at once, which a gtest ASSERT cannot do there.
void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

/// The process-wide match state as a level chosen on the level map leaves it.
void resetProcessState(const MatchSetup& setup) {
    GameManager& gm = GameManager::Instance();
    // The general reset has to come first, or it could undo the fields set below.
    gm.resetAllData();
    gm.offlineMode = true;
    gm.roomOwner = true;
    gm.tableNumber = 0;
    LockZPosition::isStiger = false;
    GlobalGameHandler::levelNumer = setup.level;
    GlobalGameHandler::TableNumber = setup.level;
    GlobalGameHandler::RemaningLifes = setup.lives;
    GlobalGameHandler::isDrageDecrese = false;
    GlobalGameHandler::nextlevel = false;
    GlobalGameHandler::tutoral_anim = 0;
    // Without the menu the scene keeps the lives set above.
    InitMenuScript::forgetMenu();
}

Runtime::Config screenFor(const MatchSetup& setup) {
    Runtime::Config config;
    config.screenWidth = setup.screenWidth;
    config.screenHeight = setup.screenHeight;
    return config;
}

}  // namespace

Match::Match(MatchSetup setup) : h(screenFor(setup)) {
    PlayerPrefs::SetInt("firsttime", setup.firstRun ? 0 : 1);
    // Zero writes nothing, so a setup cannot use it to overwrite a stored count.
    if (setup.savedLevels) PlayerPrefs::SetInt("Levels", setup.savedLevels);
    if (setup.savedCoins) PlayerPrefs::SetInt("Coins", setup.savedCoins);
    resetProcessState(setup);
    h.loadGameScene("GameScene");
    // After the game's own set-up, which brings the desktop stand-in for the host.
    Platform::setActivity(host);
    // Gives the scene two frames to start up before the checks below look for its controller and
    // balls.
    h.step(2);
    require(GameControllerScript::gameController.get() != nullptr, "no match controller");
    require(!GameManager::Instance().balls.empty(), "no rack");
}

// Unhooks the host before this object's members are destroyed.
Match::~Match() { Platform::setActivity(nullptr); }

GameControllerScript& Match::screen() const { return *GameControllerScript::gameController; }

CueController& Match::cue() const { return *GameManager::Instance().cueController; }

GameObject& Match::cueBall() const { return *GameManager::Instance().balls[0]; }

std::vector<GameObject*> Match::objectBalls() const {
    std::vector<GameObject*> out;
    const auto& balls = GameManager::Instance().balls;
    // Slot 0 is the cue ball. Slots whose object is gone are skipped, so an index in the result
    // need not match the slot in the rack.
    for (size_t i = 1; i < balls.size(); ++i)
        if (GameObject* b = balls[i].get()) out.push_back(b);
    return out;
}

// Goes by the ballActive flag, not by position. place() leaves that flag alone, so parking a ball
// does not by itself take it off this list.
std::vector<GameObject*> Match::ballsInPlay() const {
    std::vector<GameObject*> out;
    for (GameObject* b : objectBalls())
        if (auto* lz = b->GetComponent<LockZPosition>(); lz && lz->ballActive) out.push_back(b);
    return out;
}

// Matches the object's name exactly, so the order of the rack does not matter; a number with no
// ball throws.
GameObject& Match::ball(int number) const {
    for (GameObject* b : objectBalls())
        if (b->name == std::to_string(number)) return *b;
    throw std::runtime_error("no ball " + std::to_string(number));
}

Vec3 Match::startMarker() const { return screen().White_Ball_Pos->transform().position(); }

std::vector<Vec3> Match::pockets() const {
    std::vector<Vec3> out;
    // Results are grouped by tag from Pot1 to Pot6. A tag may add several objects or none, so an
    // index is not necessarily the pocket number less one.
    for (int i = 1; i <= 6; ++i)
        for (GameObject* p : GameObject::FindGameObjectsWithTag("Pot" + std::to_string(i)))
            out.push_back(p->transform().position());
    return out;
}

float Match::ballRadius() const { return cue().radius; }

void Match::place(GameObject& ball, Vec2 at) const {
    const Vec3 p = ball.transform().position();
    // Keeps the ball's own z. Its motion is cleared below so that a ball moved while rolling does
    // not carry on from the new place.
    ball.transform().setPosition({at.x, at.y, p.z});
    if (auto* body = ball.GetComponent<Rigidbody>()) {
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
        body->Sleep();
    }
}

void Match::parkAllBut(const std::vector<GameObject*>& keep) const {
    // Advances only for balls that are parked, which spaces them two units apart: the first three
    // go to x = 60, 62 and 64. The cue ball is never among them.
    int slot = 0;
    for (GameObject* b : objectBalls()) {
        bool kept = false;
        for (GameObject* k : keep) kept = kept || k == b;
        if (!kept) place(*b, {kParkX + 2.f * float(slot++), 0});
    }
}

void Match::aimAt(Vec2 target) {
    CueController& cc = cue();
    GameObject& stick = *cc.cue;
    const Vec3 from = cueBall().transform().position();
    // The cue turns about the table normal round the cue ball (where the game puts it when
    // the controls come back); the shot goes from its detector through the ball.
    const Vec3 pivot = stick.transform().position();
    stick.transform().setPosition({from.x, from.y, pivot.z});
    // Each pass measures the present direction from detector to ball and turns the stick by the
    // difference. With the ball at (0, 0), the detector at (-1, 0) and the target at (0, 2), the
    // first pass adds 90 degrees; the second measures again and removes only what is left.
    for (int pass = 0; pass < 2; ++pass) {
        const Vec3 detector = cc.posDetector->transform().position();
        const float now = std::atan2(from.y - detector.y, from.x - detector.x);
        const float want = std::atan2(target.y - from.y, target.x - from.x);
        Vec3 euler = stick.transform().eulerAngles();
        euler.z += (want - now) * 180.f / kPi;
        stick.transform().setEulerAngles(euler);
    }
    // Let an aiming step redraw the lines for the new aim (the tunnelling fix reads them).
    h.step(3);
}

void Match::shoot(int strength) {
    ShotPowerScript& bar = *ShotPowerScript::instance;
    const Vec3 knob = bar.cue->transform().position();
    const float range = bar.initialPos.y - bar.posEnd->transform().position().y;
    // The bar's range is split into 50 steps and the half aims for the middle of one, away from
    // its edges. Strength 20 pulls 20.5 / 50 = 0.41 of the range. 49 is the highest value that
    // stays within it, at 0.99; 50 would reach 1.01.
    const float pull = (float(strength) + 0.5f) / 50.f * range;
    const Vec2 from = h.toScreen(knob);
    const Vec2 to = h.toScreen({knob.x, knob.y - pull, knob.z});
    h.press(from);
    run(2 * testing_support::Harness::kFrame);
    // Drags the knob straight down in six equal moves, each with a frame of its own, so the bar
    // sees a gradual pull and not one jump.
    for (int i = 1; i <= 6; ++i) {
        h.move({from.x, from.y + (to.y - from.y) * float(i) / 6.f});
        run(testing_support::Harness::kFrame);
    }
    h.release(to);
    run(2 * testing_support::Harness::kFrame);
}

bool Match::waitForControls(float maxSeconds) {
    // Only lines logged after this point count, so an earlier return of the controls cannot end
    // the wait. Call it soon after the shot, before the controls are back.
    const size_t mark = logMark();
    const float end = h.time() + maxSeconds;
    while (h.time() < end) {
        run(testing_support::Harness::kFrame);
        if (logCount("Showing controllers", mark) > 0) return true;
    }
    return false;
}

// False means the controls did not come back within the default wait, not that the shot missed.
bool Match::playShot(Vec2 target, int strength) {
    aimAt(target);
    shoot(strength);
    return waitForControls();
}

void Match::watchBubble() {
    const Animator* bubble = screen().messageBubble.get();
    if (!bubble) return;
    // A show restarts the state: its time falls back.
    const bool restarted = bubble->currentState() == "ShowBubble" &&
                           (lastState_ != "ShowBubble" || bubble->stateTime() < lastStateTime_);
    // A repeated message counts as a new show even with the same text. If the state time was 1.2
    // and is now 0.02, an entry is added; going from 1.2 to 1.22 is the same show.
    if (restarted) shown_.push_back({h.time(), bubbleText()});
    lastState_ = bubble->currentState();
    lastStateTime_ = bubble->stateTime();
}

void Match::run(float seconds) {
    // The small allowance keeps rounding in the summed frame times from adding an extra frame. A
    // zero or negative duration steps nothing.
    const float end = h.time() + seconds - 1e-4f;
    while (h.time() < end) {
        h.step();
        // screen() dereferences the controller, so the bubble is watched only while one exists.
        if (GameControllerScript::gameController) watchBubble();
    }
}

bool Match::waitForBubble(const std::string& message, float maxSeconds) {
    // Bubbles recorded before the call are passed over, so a message already seen does not satisfy
    // the wait. The text must match in full.
    const size_t seen = shown_.size();
    const float end = h.time() + maxSeconds;
    while (h.time() < end) {
        run(testing_support::Harness::kFrame);
        for (size_t i = seen; i < shown_.size(); ++i)
            if (shown_[i].text == message) return true;
    }
    return false;
}

void Match::waitForQuietBubble() {
    // A message still waiting for its window shows at the window's end and opens another.
    for (int window = 0; window < 3; ++window) {
        // messageTime is read afresh in each round. If it is 10, the wait lasts until 16.05;
        // should a queued message move it to 16 meanwhile, the next round waits until 22.05.
        const float quietAt = screen().messageTime + 6.05f;
        if (h.time() < quietAt) run(quietAt - h.time());
    }
}

std::string Match::bubbleText() const {
    const Text* t = screen().messageBubbleText.get();
    return t ? t->text : "";
}

float Match::bubbleAlpha() const {
    const Text* t = screen().messageBubbleText.get();
    // With no text object the bubble reads as fully transparent.
    return t ? t->color.a : 0.f;
}

std::string Match::livesText() const {
    const Text* t = screen().RemainingLifeTxt.get();
    return t ? t->text : "";
}

// Counts matching lines, not matches: a line holding the text twice adds one. The text may stand
// anywhere in the line.
int Match::logCount(const std::string& text, size_t mark) const {
    const auto& lines = h.log().lines();
    int n = 0;
    for (size_t i = mark; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) ++n;
    return n;
}

// Touches the centre of the element's screen rectangle, so the element must have a RectTransform.
// With x = 100 and w = 40 the touch lands at 120. Two frames after the release let the interface
// respond.
void tap(Match& m, const engine::GameObject& element) {
    const engine::Rect r = element.GetComponent<engine::RectTransform>()->screenRect();
    const engine::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    m.h.press(at);
    m.run(testing_support::Harness::kFrame);
    m.h.release(at);
    m.run(2 * testing_support::Harness::kFrame);
}

}  // namespace rules
