#include "autoplay/ShotChooser.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

// Cuts thinner than this, and balls that meet a pocket's mouth at a steeper angle than
// this, are not tried: a player sees them as misses.
constexpr float kThinnestCutCos = 0.22f;  // about 77 degrees
constexpr float kCornerEntryCos = 0.5f;   // 60 degrees off the corner's diagonal
constexpr float kSideEntryCos = 0.64f;    // 50 degrees off straight in
// The object ball is sent a little past the mouth's middle, toward the hole.
constexpr float kPastMouth = 0.5f;  // ball radii

// Pace, from the cloth and the strike: a ball of speed v slides and rolls about
// v² × kRunPerSpeedSquared units; each unit of strength gives the cue ball 0.031 of impulse,
// kSpeedPerStrength units/s on a ball of 0.04; the object ball takes kTransfer of the cue
// ball's speed along the line of centres. It is sent to arrive with pace to spare, so a
// slightly thin or slow hit still drops.
constexpr float kRunPerSpeedSquared = 0.069f;
constexpr float kSpeedPerStrength = 0.775f;
constexpr float kTransfer = 0.95f;
constexpr float kSpareRun = 2.0f;
constexpr int kWeakest = 3, kStrongest = 50;

// The break goes in hard at the rack's nearest ball, at a few thicknesses of hit.
constexpr int kBreakStrength = 50;
constexpr float kBreakOffsets[] = {-0.4f, 0.4f, -1.2f, 1.2f};

// The follow and draw a player who uses spin tries, as a share of the selector's reach.
constexpr float kSpinTried = 0.7f;

// The cue ball in hand goes down at least this far inside the placement limits: on their
// very edge it touches a cushion's volume, and the game walks it back along the way it came.
constexpr float kHandCushionMargin = 0.05f;

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float length(Vec2 v) { return std::hypot(v.x, v.y); }

/// Distance from `p` to the segment a-b.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float l2 = dot(ab, ab);
    const float t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.f, 1.f) : 0.f;
    return length(p - (a + ab * t));
}

/// The strength that sends the cue ball `toGhost` units to the contact and the object ball
/// `toPocket` units on, with a cut whose cosine is `cutCos`.
int strengthFor(float toGhost, float toPocket, float cutCos) {
    const float objectSpeed = std::sqrt((toPocket + kSpareRun) / kRunPerSpeedSquared);
    const float atContact = objectSpeed / (kTransfer * std::max(cutCos, 0.3f));
    const float start = std::sqrt(atContact * atContact + toGhost / kRunPerSpeedSquared);
    return std::clamp(int(std::lround(start / kSpeedPerStrength)), kWeakest, kStrongest);
}

float degreesOf(Vec2 v) { return std::atan2(v.y, v.x) * 180.f / kPi; }

/// A ball's path from `from` to `to` passes no object ball of `view` but `skip`, nor the
/// cue ball when `checkCueBall`.
bool clear(const TableView& view, Vec2 from, Vec2 to, int skip, bool checkCueBall) {
    const float touch = 2 * view.ballRadius * 0.98f;
    for (const TableView::Ball& b : view.objectBalls)
        if (b.index != skip && segmentDistance(b.at, from, to) < touch) return false;
    return !checkCueBall || segmentDistance(view.cueBall, from, to) >= touch;
}

}  // namespace

std::vector<ShotPlan> ShotChooser::candidates(const TableView& view) const {
    std::vector<ShotPlan> out;
    const float r = view.ballRadius;
    for (const TableView::Ball& ball : view.objectBalls) {
        for (size_t k = 0; k < view.pockets.size(); ++k) {
            const TableView::Pocket& pocket = view.pockets[k];
            const Vec2 target = pocket.mouth + pocket.inward * (kPastMouth * r);
            const Vec2 toPocket = target - ball.at;
            const float run = length(toPocket);
            if (run < 1e-4f) continue;
            const Vec2 u = toPocket * (1.f / run);
            const float entry = dot(u, pocket.inward);
            if (entry < (pocket.corner ? kCornerEntryCos : kSideEntryCos)) continue;

            const Vec2 ghost = ball.at - u * (2 * r);
            if (!view.onCloth(ghost, -0.01f)) continue;
            const Vec2 toGhost = ghost - view.cueBall;
            const float approach = length(toGhost);
            if (approach < 1e-4f) continue;
            const Vec2 c = toGhost * (1.f / approach);
            const float cutCos = dot(c, u);
            if (cutCos < kThinnestCutCos) continue;
            if (!clear(view, view.cueBall, ghost, ball.index, false)) continue;
            if (!clear(view, ball.at, target, ball.index, true)) continue;

            // A rough chance: long runs, long approaches, thin cuts and narrow angles into
            // the mouth all shrink the window a hit must find.
            const float ease =
                cutCos / (1 + run / 6) / (1 + approach / 10) * std::min(1.f, 0.4f + entry);
            ShotPlan plan;
            plan.aimDegrees = degreesOf(c);
            plan.strength = strengthFor(approach, run, cutCos);
            plan.objectBall = ball.index;
            plan.pocket = int(k);
            plan.ease = std::clamp(ease, 0.f, 1.f);
            out.push_back(plan);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const ShotPlan& a, const ShotPlan& b) { return a.ease > b.ease; });
    return out;
}

float ShotChooser::bestEase(const TableView& view) const {
    const auto all = candidates(view);
    return all.empty() ? 0.f : all.front().ease;
}

ShotPlan ShotChooser::nearestBall(const TableView& view) const {
    // No pot on: hit the nearest ball that can be reached full and firmly, so the shot is
    // at least no foul and may leave something.
    ShotPlan plan;
    float nearest = 1e9f;
    for (const TableView::Ball& ball : view.objectBalls) {
        const float d = length(ball.at - view.cueBall);
        const bool reachable = clear(view, view.cueBall, ball.at, ball.index, false);
        const float rank = reachable ? d : d + 1000;
        if (rank < nearest) {
            nearest = rank;
            plan.aimDegrees = degreesOf(ball.at - view.cueBall);
            plan.objectBall = ball.index;
        }
    }
    plan.strength = 22;
    return plan;
}

float ShotChooser::worth(const RolloutOutcome& o) const {
    if (o.cleared) return 10.f;
    const int livesLost = o.potted > 0 ? (o.cuePotted ? 2 : 0) : (o.cuePotted ? 2 : 1);
    float value = (o.potted > 0 ? 1.f + 0.25f * float(o.potted - 1) : 0.f) - 0.9f * livesLost;
    if (skill_.looksAhead && !o.cuePotted) value += 0.6f * bestEase(o.after);
    return value;
}

ShotPlan ShotChooser::choose(const TableView& view, Rollout* rollout) const {
    const std::vector<ShotPlan> all = candidates(view);
    if (all.empty()) return nearestBall(view);
    const size_t weighed = std::min<size_t>(all.size(), size_t(std::max(skill_.shotsWeighed, 0)));
    if (!rollout || !Rollout::available() || weighed == 0) return all.front();

    // A player who does not look ahead plays the easiest pot that works out in the head.
    if (!skill_.looksAhead) {
        for (size_t i = 0; i < weighed; ++i) {
            const auto outcome = rollout->play({all[i]}).front();
            if (outcome && outcome->potted > 0 && !outcome->cuePotted) return all[i];
        }
        return all.front();
    }

    // One who does weighs each pot by what it pots, what it costs and what it leaves, and
    // the easiest with follow and with draw too when using spin.
    std::vector<ShotPlan> ways(all.begin(), all.begin() + std::ptrdiff_t(weighed));
    if (skill_.usesSpin)
        for (float spin : {-kSpinTried, kSpinTried}) {
            ShotPlan withSpin = all.front();
            withSpin.spin = spin;
            ways.push_back(withSpin);
        }
    const auto outcomes = rollout->play(ways);
    size_t best = 0;
    float bestWorth = -1e9f;
    for (size_t w = 0; w < ways.size(); ++w) {
        // The geometry breaks ties: of two shots that played out alike, the easier one.
        const float total = (outcomes[w] ? worth(*outcomes[w]) : -1.f) + 0.01f * ways[w].ease;
        if (total > bestWorth) {
            bestWorth = total;
            best = w;
        }
    }
    return ways[best];
}

ShotPlan ShotChooser::chooseBreak(const TableView& view, Rollout* rollout) const {
    std::vector<ShotPlan> breaks;
    for (float off : kBreakOffsets) {
        ShotPlan b = nearestBall(view);
        b.aimDegrees += off;
        b.strength = kBreakStrength;
        breaks.push_back(b);
    }
    if (!rollout || !Rollout::available() || skill_.shotsWeighed <= 0) return breaks.front();
    const auto outcomes = rollout->play(breaks);
    for (size_t i = 0; i < breaks.size(); ++i)
        if (outcomes[i] && outcomes[i]->potted > 0 && !outcomes[i]->cuePotted) return breaks[i];
    return breaks.front();
}

Vec2 ShotChooser::placeCueBall(const TableView& view) const {
    float xMin = view.xMin, xMax = view.xMax, yMin = view.yMin, yMax = view.yMax;
    if (view.handLimits) {
        xMin = std::max(xMin, view.handLimits->xMin);
        xMax = std::min(xMax, view.handLimits->xMax);
        yMin = std::max(yMin, view.handLimits->yMin);
        yMax = std::min(yMax, view.handLimits->yMax);
    }
    xMin += kHandCushionMargin;
    xMax -= kHandCushionMargin;
    yMin += kHandCushionMargin;
    yMax -= kHandCushionMargin;
    constexpr int kColumns = 16, kRows = 8;
    const float keepOff = 2 * view.ballRadius + 0.1f;
    Vec2 best = view.cueBall;
    float bestEaseSeen = -1;
    for (int i = 0; i <= kColumns; ++i)
        for (int j = 0; j <= kRows; ++j) {
            const Vec2 p{xMin + (xMax - xMin) * float(i) / kColumns,
                         yMin + (yMax - yMin) * float(j) / kRows};
            bool free = true;
            for (const TableView::Ball& b : view.objectBalls)
                if (length(b.at - p) < keepOff) free = false;
            if (!free) continue;
            const float e = bestEase(view.withBalls(p, view.objectBalls));
            if (e > bestEaseSeen) {
                bestEaseSeen = e;
                best = p;
            }
        }
    return best;
}
