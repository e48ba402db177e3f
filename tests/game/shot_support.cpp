/*
 * Puts a real game scene under a test's control: it sets the match state, loads the scene and then
 * places balls, aims and shoots through the same cue and power bar a player uses. Balls are found
 * through the GameManager singleton, so only one Table should be alive at a time. A test usually
 * parks the balls it does not need, places the others, aims and shoots, in that order, because
 * aiming reads where the cue ball lies. The waits follow the game's progress through lines in its
 * log.
 */
#include "game/shot_support.h"

#include <algorithm>
#include <cmath>

#include "controls/ShotPowerScript.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/resources/Resources.h"
#include "frontend/InitMenuScript.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "scenes/art/table.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace shot {

namespace {

constexpr float kPi = 3.14159265f;

/// The process-wide match state as a level chosen on the level map leaves it.
void startLevel(int level, int lives) {
    // These values outlive a Table, so each one starts by clearing what the last game left. The
    // reset comes first so that it cannot undo the settings after it.
    GameManager& gm = GameManager::Instance();
    gm.resetAllData();
    gm.offlineMode = true;
    gm.roomOwner = true;
    GlobalGameHandler::levelNumer = level;
    GlobalGameHandler::TableNumber = level;
    GlobalGameHandler::RemaningLifes = lives;
    GlobalGameHandler::CueNumber = 0;
    GlobalGameHandler::isDrageDecrese = false;
    LockZPosition::isStiger = false;
    InitMenuScript::forgetMenu();
}

}  // namespace

Vec2 rotated(Vec2 v, float degrees) {
    // Positive degrees turn anticlockwise: (1, 0) by 90 becomes (0, 1).
    const float a = degrees * kPi / 180.f, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 screenOf(const testing_support::Harness& h, Vec3 world) { return h.toScreen(world); }

Table::Table(int levelNumber, int lives, const std::string& resources) : level(levelNumber) {
    // The folder has to be set before loadTable, and the match state before the scene loads. An
    // empty name leaves the current folder alone.
    if (!resources.empty()) Resources::setFolder(resources);
    layout_ = loadTable(level);
    startLevel(level, lives);
    PlayerPrefs::SetInt("firsttime", 1);
    h.loadGameScene("GameScene");
    h.runFor(0.5f);  // the power bar slides in
}

CueController& Table::cue() const { return *cueBall().GetComponent<CueController>(); }

ShotPowerScript& Table::bar() const { return *ShotPowerScript::instance.get(); }

GameObject& Table::cueBall() const { return *GameManager::Instance().balls[0].get(); }

Rigidbody& Table::body(GameObject& ball) const { return *ball.GetComponent<Rigidbody>(); }

std::vector<GameObject*> Table::objectBalls() const {
    std::vector<GameObject*> out;
    const auto& balls = GameManager::Instance().balls;
    for (size_t i = 1; i < balls.size(); ++i) out.push_back(balls[i].get());
    return out;
}

GameObject& Table::ball(int number) const {
    // Balls are matched by name, not by place in the list. A number that no ball carries yields
    // the first object ball instead of an error.
    for (GameObject* b : objectBalls())
        if (b->name == std::to_string(number)) return *b;
    return *objectBalls().front();
}

std::vector<Vec2> Table::pockets() const {
    std::vector<Vec2> out;
    // Entry 0 is "Pot1". A tag that is not found is left out, which would move the later entries
    // down by one.
    for (int i = 1; i <= 6; ++i)
        if (GameObject* pot = GameObject::FindWithTag("Pot" + std::to_string(i))) {
            const Vec3 p = pot->transform().position();
            out.push_back({p.x, p.y});
        }
    return out;
}

Table::Opening Table::opening(int i) const {
    art::TableLook look;
    look.playW = layout_.width();
    look.playH = layout_.height();
    look.ballRadius = kBallRadius;
    const art::TableGeometry g = art::tableGeometry(look);
    const Vec2 centre = layout_.centre();
    // Pocket i opens between the end of the cushion before it and the start of cushion i; adding 5
    // modulo 6 steps back by one, so pocket 0 lies between cushions 5 and 0.
    const Vec2 a = g.cushions[size_t((i + 5) % 6)].noseEnd;
    const Vec2 b = g.cushions[size_t(i)].noseStart;
    const art::Pocket& p = g.pockets[size_t(i)];
    const Vec2 middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Vec2 in{p.centre.x - middle.x, p.centre.y - middle.y};
    const float n = std::hypot(in.x, in.y);
    // The geometry is laid out around the origin, so points are shifted by the table's centre. The
    // inward direction, from the opening to the hole, is scaled to length 1 and needs no shift.
    return {middle + centre, {in.x / n, in.y / n}, p.centre + centre, p.radius, p.corner};
}

void Table::place(GameObject& ball, Vec2 at) const {
    Rigidbody& rb = body(ball);
    // Clears any roll and spin left from an earlier shot, so that the ball starts from rest.
    rb.setVelocity(Vec3::zero());
    rb.setAngularVelocity(Vec3::zero());
    ball.transform().setPosition({at.x, at.y, 0});
    rb.Sleep();
    // The cue goes with the cue ball, as it does whenever the game puts the cue ball down.
    if (&ball == &cueBall()) {
        Transform& pivot = cue().cue->transform();
        // Keeps the pivot's own z, so the cue stays at its drawing depth.
        pivot.setPosition({at.x, at.y, pivot.position().z});
    }
}

void Table::parkAllBut(const std::vector<GameObject*>& keep) const {
    // Parked balls stand in a row one unit apart, far from the table, and are marked out of play.
    // The cue ball is not in the list and so is never parked; balls in keep stay where they are.
    float x = 40;
    for (GameObject* b : objectBalls()) {
        if (std::find(keep.begin(), keep.end(), b) != keep.end()) continue;
        place(*b, {x, 40});
        b->GetComponent<LockZPosition>()->ballActive = false;
        x += 1;
    }
}

void Table::aimAngle(float degrees) {
    // The cue's pivot sets the direction: 0 degrees shoots along +x. The frames after it let the
    // game take up the new aim before a shot.
    cue().cue->transform().setRotation(Quat::euler(0, 0, degrees));
    h.step(3);
}

void Table::aimAt(Vec2 target) {
    // Measured from the cue ball's present position, so moving the ball afterwards makes the aim
    // stale.
    const Vec3 from = cueBall().transform().position();
    aimAngle(std::atan2(target.y - from.y, target.x - from.x) * 180.f / kPi);
}

void Table::pull(float fraction) {
    ShotPowerScript& power = bar();
    // A fraction of 1 reaches the end of the bar's travel. Press, move and release each get their
    // own frame, so the game sees them as separate events.
    const float range = power.initialPos.y - power.posEnd->transform().position().y;
    const Vec3 knob = power.initialPos;
    const Vec2 start = h.toScreen(knob);
    const Vec2 end = h.toScreen({knob.x, knob.y - range * fraction, knob.z});
    h.press(start);
    h.step();
    h.move(end);
    h.step();
    h.release(end);
    h.step();
}

// The extra half aims at the middle of a step, since the bar rounds down: 12 pulls 12.5 / 50 =
// 0.25 of the range and still reads as 12. For 50 the pull is 1.01 and is held at the end.
void Table::shoot(int strength) { pull((float(strength) + 0.5f) / 50.f); }

bool Table::waitForRest(float maxSeconds) {
    // Only a stop logged after this call counts, so call it while the balls are still rolling;
    // otherwise it runs out its time and returns false.
    const int before = logCount("STOP - Data Sent");
    return h.runUntil([&] { return logCount("STOP - Data Sent") > before; }, maxSeconds);
}

bool Table::waitForControls(float maxSeconds) {
    // Also counts from the call, so it can follow waitForRest as long as the controls have not
    // come back yet.
    const int before = logCount("Showing controllers");
    return h.runUntil([&] { return logCount("Showing controllers") > before; }, maxSeconds);
}

int Table::logCount(const std::string& text) const { return h.log().count(text); }

}  // namespace shot
