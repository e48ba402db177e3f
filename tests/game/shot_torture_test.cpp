// Full-power shots into every part of every table's rim, and random breaks, each watched on
// every physics tick: balls in play stay on the cloth and within the rim, nothing turns into
// a non-number, no tick adds kinetic energy, potted balls never touch a ball in play, and the
// shot comes to rest. Every finding is reported with its table, shot and figure, and counted
// per check in the test's properties and in one summary line per shard.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Runtime.h"
#include "game/shot_support.h"
#include "game/spin_support.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/LockZPosition.h"
#include "scenes/TableObjects.h"
#include "scenes/art/table.h"

using namespace engine;

namespace {

constexpr int kFullPower = 50;
constexpr float kRestLimit = 30.f;
/// A ball in play may sit this far past the rim's lines (rounding in the solver).
constexpr float kRimSlack = 0.01f;
constexpr float kClothSlack = 1e-3f;
/// A tick may add this share of the energy, plus a trace, before it counts as a gain.
constexpr double kEnergyRelative = 1e-4;
constexpr double kEnergyAbsolute = 1e-9;
/// The selector's marker is set a hair inside its disc, where the full offset still holds.
constexpr float kSpinReach = 0.98f * spin::kReach;
constexpr int kBreaks = 50;
constexpr int kBreakShards = 5;

float length(Vec2 v) { return std::hypot(v.x, v.y); }
Vec2 unit(Vec2 v) { return v * (1.f / length(v)); }
Vec2 flat(Vec3 v) { return {v.x, v.y}; }

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

enum Check { kOutside, kOffCloth, kNotANumber, kNotAtRest, kPottedTouch, kEnergyGain, kChecks };
const std::array<const char*, kChecks> kCheckNames = {
    "outside_table", "off_cloth", "not_a_number", "not_at_rest", "potted_touch", "energy_gain"};

/// What one check found during one shot: how often, the worst figure and where it first
/// happened.
struct Finding {
    int count = 0;
    double worst = 0;
    std::string first;

    void add(double figure, const std::string& where) {
        if (count++ == 0) first = where;
        worst = std::max(worst, figure);
    }
};

/// The findings of one shot, filled by the watchers below while the shot runs (from the
/// strike until the motion watch ends it).
struct ShotRecord {
    std::array<Finding, kChecks> findings;
    bool struck = false;
    double strikeTime = 0;
    int ticks = 0;
};

/// The table's rim as the scene builds it: the rectangle of the cushion noses and the
/// pocket holes, in scene units.
struct Rim {
    art::TableGeometry geometry;
    Vec2 centre;

    explicit Rim(const TableLayout& layout) : centre(layout.centre()) {
        art::TableLook look;
        look.playW = layout.width();
        look.playH = layout.height();
        look.ballRadius = kBallRadius;
        geometry = art::tableGeometry(look);
    }
    Vec2 absolute(Vec2 p) const { return p + centre; }

    /// How far a ball centre lies outside both the nose rectangle and every hole (0 inside).
    float outside(Vec2 p) const {
        const Vec2 local = p - centre;
        const float dx = std::max(std::fabs(local.x) - geometry.noseHalf.x, 0.f);
        const float dy = std::max(std::fabs(local.y) - geometry.noseHalf.y, 0.f);
        float best = std::hypot(dx, dy);
        for (const art::Pocket& pocket : geometry.pockets)
            best = std::min(best, std::max(length(local - pocket.centre) - pocket.radius, 0.f));
        return best;
    }
};

LockZPosition& lock(GameObject& ball) { return *ball.GetComponent<LockZPosition>(); }

std::string describe(const GameObject& ball, Vec3 p, double since) {
    std::ostringstream out;
    out << ball.name << " at (" << p.x << ", " << p.y << ", " << p.z << ") " << since
        << " s after the strike";
    return out.str();
}

/// Looks at every ball on every physics tick of the shot, after the game's own physics-tick
/// work (it is created last) and before the step: so from one look to the next lies one
/// physics step with its contacts, the frame ticks and the next tick's game work.
class TickWatch : public Behaviour {
public:
    ShotRecord* record = nullptr;
    const Rim* rim = nullptr;

    void FixedUpdate() override {
        CueController* cue = GameManager::Instance().cueController.get();
        if (!record || !cue || !cue->dataSent) {
            energies_.clear();
            return;
        }
        const double now = Runtime::current().clock().fixedTime;
        if (!record->struck) {
            record->struck = true;
            record->strikeTime = now;
        }
        ++record->ticks;
        const double since = now - record->strikeTime;

        const auto& balls = GameManager::Instance().balls;
        std::vector<double> energies(balls.size(), -1);  // -1: not in play
        for (size_t i = 0; i < balls.size(); ++i) {
            GameObject* ball = balls[i].get();
            if (!ball) continue;
            const auto* body = ball->GetComponent<Rigidbody>();
            const Vec3 p = ball->transform().position();
            const Vec3 v = body->velocity(), w = body->angularVelocity();
            if (!finite(p) || !finite(v) || !finite(w)) {
                add(kNotANumber, 1, describe(*ball, p, since));
                continue;
            }
            if (!lock(*ball).ballActive) continue;
            if (const float out = rim->outside(flat(p)); out > kRimSlack)
                add(kOutside, out, describe(*ball, p, since));
            if (std::fabs(p.z) > kClothSlack)
                add(kOffCloth, std::fabs(p.z), describe(*ball, p, since));
            const double m = body->mass();
            const double r = kBallRadius * ball->transform().localScale.x;
            energies[i] = 0.5 * m * v.sqrMagnitude() + 0.5 * (0.4 * m * r * r) * w.sqrMagnitude();
        }

        // A ball that went down since the last look counts in the sum before (it may have
        // passed some of its energy on before the pocket took the rest), not after; one that
        // came back into play counts in neither.
        if (energies_.size() == energies.size()) {
            double before = 0, after = 0;
            std::string wentDown;
            for (size_t i = 0; i < energies.size(); ++i) {
                if (energies_[i] >= 0) before += energies_[i];
                if (energies_[i] >= 0 && energies[i] >= 0) after += energies[i];
                if (energies_[i] >= 0 && energies[i] < 0)
                    wentDown += (wentDown.empty() ? "" : ", ") + balls[i]->name;
            }
            const double gain = after - before;
            if (gain > kEnergyRelative * before + kEnergyAbsolute) {
                std::ostringstream where;
                where << "from " << before << " to " << after << ", " << since
                      << " s after the strike";
                if (!wentDown.empty()) where << ", while " << wentDown << " went down";
                add(kEnergyGain, before > 0 ? gain / before : gain, where.str());
            }
        }
        energies_ = std::move(energies);
    }

private:
    void add(Check check, double figure, const std::string& where) {
        record->findings[check].add(figure, where);
    }

    std::vector<double> energies_;
};

/// On every ball: a contact, during the shot, between a potted ball and one in play. It is
/// counted on the potted ball's side only, so each contact counts once. Contacts are told
/// before the pots of the same step, so a ball struck on its way into a pocket is still in
/// play when it hears of it.
class ContactWatch : public Behaviour {
public:
    ShotRecord* record = nullptr;

    void OnCollisionEnter(const Collision& collision) override {
        CueController* cue = GameManager::Instance().cueController.get();
        if (!record || !cue || !cue->dataSent || !collision.gameObject) return;
        auto* other = collision.gameObject->GetComponent<LockZPosition>();
        // A ball on the potted layer has been caught by a pocket in this step (two balls
        // dropping into one pocket may touch there).
        const bool otherInPlay =
            other && other->ballActive && collision.gameObject->layer() != sceneLayer::kPotted;
        if (!otherInPlay || lock(gameObject()).ballActive) return;
        const Vec3 p = collision.point;
        std::ostringstream where;
        where << "potted " << gameObject().name << " touched " << collision.gameObject->name
              << " at (" << p.x << ", " << p.y << ", " << p.z << "), "
              << Runtime::current().clock().fixedTime - record->strikeTime << " s after the strike";
        record->findings[kPottedTouch].add(collision.relativeVelocity.magnitude(), where.str());
    }
};

/// The counts of one shard: shots with a finding, and findings (ticks or contacts), per check.
struct Tally {
    int shots = 0;
    std::array<int, kChecks> failedShots{};
    std::array<long, kChecks> findings{};

    void add(const ShotRecord& record) {
        ++shots;
        for (int c = 0; c < kChecks; ++c)
            if (record.findings[c].count > 0) {
                ++failedShots[c];
                findings[c] += record.findings[c].count;
            }
    }
    std::string summary(const std::string& what) const {
        std::ostringstream out;
        out << "[torture] " << what << ": " << shots << " shots;";
        for (int c = 0; c < kChecks; ++c)
            out << ' ' << kCheckNames[c] << ' ' << failedShots[c] << " (" << findings[c] << ")";
        return out.str();
    }
    void publish(const std::string& what) const {
        for (int c = 0; c < kChecks; ++c) {
            ::testing::Test::RecordProperty(std::string(kCheckNames[c]) + "_shots", failedShots[c]);
            ::testing::Test::RecordProperty(std::string(kCheckNames[c]) + "_findings",
                                            std::to_string(findings[c]));
        }
        std::cout << summary(what) << std::endl;
    }
};

/// Where the player sets the spin on the selector's large ball (from its centre): below
/// the centre draws, above it follows, to a side it swerves.
struct Spin {
    const char* name;
    Vec2 onBall;
};
const std::array<Spin, 5> kSpins = {{{"no spin", {0, 0}},
                                     {"draw", {0, -kSpinReach}},
                                     {"follow", {0, kSpinReach}},
                                     {"left side", {-kSpinReach, 0}},
                                     {"right side", {kSpinReach, 0}}}};

/// A point of the rim that a shot aims the cue ball's centre at.
struct Target {
    std::string name;
    Vec2 at;
    bool pocket = false;
};

std::vector<Target> rimTargets(const Rim& rim) {
    std::vector<Target> out;
    const art::TableGeometry& g = rim.geometry;
    auto middle = [](Vec2 a, Vec2 b) { return (a + b) * 0.5f; };
    for (int i = 0; i < 6; ++i) {
        const art::Cushion& c = g.cushions[size_t(i)];
        const std::string cushion = "cushion " + std::to_string(i + 1);
        out.push_back({cushion, rim.absolute(middle(c.noseStart, c.noseEnd))});
        out.push_back({cushion + " start jaw", rim.absolute(middle(c.noseStart, c.backStart))});
        out.push_back({cushion + " end jaw", rim.absolute(middle(c.noseEnd, c.backEnd))});
        out.push_back({cushion + " start corner", rim.absolute(c.noseStart)});
        out.push_back({cushion + " end corner", rim.absolute(c.noseEnd)});
        out.push_back(
            {"pocket " + std::to_string(i + 1), rim.absolute(g.pockets[size_t(i)].centre), true});
    }
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f})
            out.push_back(
                {"table corner (" + std::to_string(int(sx)) + ", " + std::to_string(int(sy)) + ")",
                 rim.absolute({sx * g.noseHalf.x, sy * g.noseHalf.y})});
    return out;
}

/// Whether a ball could stand at `p`: on the cloth, clear of the balls already placed.
bool roomFor(const TableLayout& l, Vec2 p, const std::vector<Vec2>& taken) {
    constexpr float inset = 0.02f;
    if (p.x < l.xMin + inset || p.x > l.xMax - inset || p.y < l.yMin + inset ||
        p.y > l.yMax - inset)
        return false;
    for (Vec2 q : taken)
        if (length(p - q) < 2 * kBallRadius + 0.02f) return false;
    return true;
}

/// The one or two object balls left on the table for a shot at `target` from `from`, the
/// rest parked. Before a pocket, the first stands on the line and goes in ahead of the cue
/// ball, the second beside it; at the rest of the rim, the two flank the cue ball's path
/// just short of the target, so its rebound meets them. A spot without room is moved back
/// toward the cue ball, or left out.
std::vector<Vec2> companions(const TableLayout& l, Vec2 from, const Target& target) {
    const float r = kBallRadius;
    const Vec2 along = unit(target.at - from);
    const Vec2 across{-along.y, along.x};
    const float reach = length(target.at - from);
    std::vector<Vec2> offsets;  // (back from the target, across the line)
    if (target.pocket)
        offsets = {{3 * r, 0}, {3 * r, 2.4f * r}};
    else
        offsets = {{3 * r, 2.3f * r}, {3 * r, -2.3f * r}};
    std::vector<Vec2> taken = {from};
    std::vector<Vec2> out;
    for (Vec2 offset : offsets)
        for (float back = offset.x; back < reach - 3 * r; back += r) {
            const Vec2 p = target.at - along * back + across * offset.y;
            if (!roomFor(l, p, taken)) continue;
            taken.push_back(p);
            out.push_back(p);
            break;
        }
    return out;
}

/// Adds the watchers to the scene and every ball for one shot.
void watch(ShotRecord& record, const Rim& rim) {
    auto& ticks = GameObject::Create("TortureWatch").AddComponent<TickWatch>();
    ticks.record = &record;
    ticks.rim = &rim;
    for (const auto& ref : GameManager::Instance().balls)
        if (GameObject* ball = ref.get()) ball->AddComponent<ContactWatch>().record = &record;
}

/// Sets the spin with the selector as the player does, and checks that it took.
void setSpin(shot::Table& t, Vec2 onBall) {
    if (onBall == Vec2{0, 0}) return;
    spin::setSpin(t, onBall);
    const Vec3 offset = t.cue().trickShotAdd;
    EXPECT_NEAR(offset.y, -onBall.x / 20, 1e-3) << "the spin selector did not take the spin";
    EXPECT_NEAR(offset.z, -onBall.y / 20, 1e-3) << "the spin selector did not take the spin";
}

/// Plays the armed table's shot at full power to rest and reports what the watchers found.
/// `record` must outlive the table: the watchers write to it while the table runs.
void play(shot::Table& t, const std::string& what, ShotRecord& record, const Rim& rim) {
    watch(record, rim);
    t.shoot(kFullPower);
    if (!t.waitForRest(kRestLimit)) record.findings[kNotAtRest].add(kRestLimit, "still moving");
    EXPECT_TRUE(record.struck) << what << ": the shot never struck";
    for (int c = 0; c < kChecks; ++c) {
        const Finding& f = record.findings[c];
        if (f.count == 0) continue;
        ADD_FAILURE() << what << ": " << kCheckNames[c] << " on " << f.count
                      << (c == kPottedTouch ? " contacts" : " ticks") << ", worst " << f.worst
                      << "; first: " << f.first;
    }
}

std::string levelName(int level) { return "table " + std::to_string(level); }

class ShotTortureRim : public ::testing::TestWithParam<int> {};
class ShotTortureBreak : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(ShotTortureRim, FullPowerShotsIntoEveryCushionJawPocketAndCornerStaySound) {
    const int level = GetParam();
    Tally tally;
    const Rim rim(loadTable(level));
    {
        // The targets are only the rim's if the scene built its pockets where the art says.
        shot::Table t(level);
        const auto scene = t.pockets();
        ASSERT_EQ(scene.size(), rim.geometry.pockets.size());
        for (size_t k = 0; k < scene.size(); ++k)
            ASSERT_LT(length(scene[k] - rim.absolute(rim.geometry.pockets[k].centre)), 1e-3f)
                << "pocket " << k + 1;
    }
    const auto targets = rimTargets(rim);
    for (size_t i = 0; i < targets.size(); ++i)
        for (const Spin& spin : kSpins) {
            const Target& target = targets[i];
            ShotRecord record;
            shot::Table t(level);
            const Vec2 from = flat(t.cueBall().transform().position());
            const auto spots = companions(t.layout(), from, target);
            const auto rack = t.objectBalls();
            std::vector<GameObject*> keep;
            for (size_t k = 0; k < spots.size() && k < rack.size(); ++k) keep.push_back(rack[k]);
            t.parkAllBut(keep);
            for (size_t k = 0; k < keep.size(); ++k) t.place(*keep[k], spots[k]);
            setSpin(t, spin.onBall);
            t.aimAt(target.at);
            const std::string what =
                levelName(level) + ", at " + target.name + " with " + spin.name;
            play(t, what, record, rim);
            tally.add(record);
        }
    tally.publish(levelName(level));
}

TEST_P(ShotTortureBreak, RandomBreaksStaySound) {
    const int shard = GetParam();
    Tally tally;
    for (int i = shard; i < kBreaks; i += kBreakShards) {
        const int level = i % kTableCount;
        std::mt19937 random(9100u + unsigned(i));
        ShotRecord record;
        shot::Table t(level);
        const Rim rim(t.layout());
        const auto rack = t.objectBalls();
        if (rack.empty()) continue;
        std::uniform_int_distribution<size_t> pick(0, rack.size() - 1);
        std::uniform_real_distribution<float> unitRange(-1.f, 1.f);
        // Anywhere across one rack ball: the cue ball meets the rack whatever it takes first.
        const Vec2 from = flat(t.cueBall().transform().position());
        const Vec2 ball = flat(rack[pick(random)]->transform().position());
        const Vec2 along = unit(ball - from);
        const Vec2 aim = ball + Vec2{-along.y, along.x} * (unitRange(random) * kBallRadius);
        Vec2 onBall;
        do onBall = {unitRange(random), unitRange(random)};
        while (length(onBall) > 1.f);
        onBall = onBall * kSpinReach;
        setSpin(t, onBall);
        t.aimAt(aim);
        std::ostringstream what;
        what << levelName(level) << ", break " << i << " aimed at (" << aim.x << ", " << aim.y
             << ") with spin (" << onBall.x << ", " << onBall.y << ")";
        play(t, what.str(), record, rim);
        tally.add(record);
    }
    tally.publish("breaks of shard " + std::to_string(shard));
}

INSTANTIATE_TEST_SUITE_P(ShotTorture, ShotTortureRim, ::testing::Range(0, kTableCount),
                         [](const auto& info) { return "table" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(ShotTorture, ShotTortureBreak, ::testing::Range(0, kBreakShards),
                         [](const auto& info) { return "shard" + std::to_string(info.param); });
