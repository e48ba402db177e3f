#include "autoplay/Rollout.h"

#include <cstdio>
#include <memory>

#include "autoplay/ShotDriver.h"
#include "engine/app/Runtime.h"
#include "engine/audio/NullAudio.h"
#include "engine/core/Log.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/wait.h>
#include <unistd.h>
#define CUSHION_ROLLOUT_FORK 1
#endif

using namespace engine;

namespace {

bool gInCopy = false;

// The copy pulls at the harness's frame rate, then lets the balls roll in longer frames:
// the physics still ticks every 0.02 s, only the behaviours look less often. A pull that
// strikes nothing within a second, or a shot still rolling after a minute, is given up.
constexpr float kAimFrame = 1.f / 60.f;
constexpr float kRollFrame = 4.f / 60.f;
constexpr float kStrikeWait = 1.f;
constexpr float kLongestShot = 60.f;

// What a copy writes back: a fixed header, then one record per ball left in play.
struct Header {
    int potted, cuePotted, cleared, balls;
    float cueX, cueY;
};
struct BallRecord {
    int index;
    float x, y;
};

#ifdef CUSHION_ROLLOUT_FORK

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

/// The copy's whole life: pose the cue, pull the bar, roll, report, exit.
[[noreturn]] void playInCopy(const ShotPlan& plan, int fd) {
    gInCopy = true;
    Log::setEcho(false);
    Runtime& rt = Runtime::current();
    rt.setRenderer(nullptr);
    rt.setAudio(std::make_unique<NullAudio>());
    CueController* cc = GameManager::Instance().cueController.get();
    GameObject* cue = cc ? cc->cue.get() : nullptr;
    if (!cc || !cue) _exit(1);

    // The cue stands as the aiming drags would leave it, the spin as the selector writes it.
    Vec3 euler = cue->transform().rotation().eulerAngles();
    euler.z = plan.aimDegrees;
    cue->transform().setRotation(Quat::euler(euler));
    cc->trickShotAdd = ShotDriver::spinOffset(plan.spin);
    const size_t before = TableView::ofScene().objectBalls.size();

    ShotDriver driver;
    driver.pull(plan.strength);
    for (double start = rt.clock().time; driver.busy() && rt.clock().time - start < kStrikeWait;) {
        driver.step();
        rt.frame(kAimFrame);
    }
    bool struck = false;
    for (double start = rt.clock().time; !struck && rt.clock().time - start < kStrikeWait;) {
        rt.frame(kAimFrame);
        struck = cc->ballsInMovement;
    }
    for (double start = rt.clock().time; struck && cc->ballsInMovement;) {
        if (rt.clock().time - start > kLongestShot) _exit(1);
        rt.frame(kRollFrame);
    }

    const TableView after = TableView::ofScene();
    const auto& balls = GameManager::Instance().balls;
    Header h{int(before - after.objectBalls.size()),
             GlobalGameHandler::WhiteBallPoted ? 1 : 0,
             GlobalGameHandler::ballNumber >= int(balls.size()) - 1 ? 1 : 0,
             int(after.objectBalls.size()),
             after.cueBall.x,
             after.cueBall.y};
    bool ok = struck && writeAll(fd, &h, sizeof h);
    for (const TableView::Ball& b : after.objectBalls) {
        const BallRecord r{b.index, b.at.x, b.at.y};
        ok = ok && writeAll(fd, &r, sizeof r);
    }
    _exit(ok ? 0 : 1);
}

std::optional<RolloutOutcome> readOutcome(int fd, const TableView& table) {
    Header h{};
    if (!readAll(fd, &h, sizeof h) || h.balls < 0 || h.balls > 1000) return std::nullopt;
    std::vector<TableView::Ball> left;
    for (int i = 0; i < h.balls; ++i) {
        BallRecord r{};
        if (!readAll(fd, &r, sizeof r)) return std::nullopt;
        left.push_back({r.index, {r.x, r.y}});
    }
    RolloutOutcome o;
    o.potted = h.potted;
    o.cuePotted = h.cuePotted != 0;
    o.cleared = h.cleared != 0;
    o.after = table.withBalls({h.cueX, h.cueY}, std::move(left));
    return o;
}

#endif

}  // namespace

bool Rollout::available() {
#ifdef CUSHION_ROLLOUT_FORK
    return !gInCopy;
#else
    return false;
#endif
}

bool Rollout::inCopy() { return gInCopy; }

std::vector<std::optional<RolloutOutcome>> Rollout::play(const std::vector<ShotPlan>& plans) {
    std::vector<std::optional<RolloutOutcome>> out(plans.size());
#ifdef CUSHION_ROLLOUT_FORK
    if (!available()) return out;
    const TableView table = TableView::ofScene();
    // One copy at a time: a difficulty run already keeps every core busy with games.
    for (size_t i = 0; i < plans.size(); ++i) {
        int fds[2];
        if (pipe(fds) != 0) {
            Log::line("roll-out: no pipe for a copy of the game");
            return out;
        }
        std::fflush(nullptr);  // nothing buffered is written twice
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            playInCopy(plans[i], fds[1]);
        }
        close(fds[1]);
        if (child < 0) {
            close(fds[0]);
            Log::line("roll-out: the game could not be copied");
            return out;
        }
        ++copies_;
        out[i] = readOutcome(fds[0], table);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out[i].reset();
    }
#endif
    return out;
}
