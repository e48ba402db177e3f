#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "game/bridge_recording_host.h"
#include "helpers/Harness.h"

class CueController;
class GameControllerScript;

namespace rules {

/// How a test match starts: the level (and so the table), the lives, and whether the
/// first-run game is still ahead ("firsttime" 0) or the level map has been reached before.
struct MatchSetup {
    int level = 1;
    int lives = 10;
    bool firstRun = false;
    int savedLevels = 0;  ///< the stored "Levels" count
    int savedCoins = 0;   ///< the stored "Coins" balance
    int screenWidth = 1280;
    int screenHeight = 720;
};

/// The real game scene, headless, with the process-wide match state put back to what a
/// level chosen on the level map starts from. Shots are played as a player plays them:
/// the cue is turned to the aim, the power bar is pulled down and let go with the pointer.
class Match {
public:
    explicit Match(MatchSetup setup = {});
    ~Match();

    testing_support::Harness h;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();

    GameControllerScript& screen() const;
    CueController& cue() const;
    engine::GameObject& cueBall() const;
    /// The rack's object balls, in rack order (potted ones included).
    std::vector<engine::GameObject*> objectBalls() const;
    /// Object balls still on the table.
    std::vector<engine::GameObject*> ballsInPlay() const;
    engine::GameObject& ball(int number) const;  ///< the ball named `number`
    engine::Vec3 startMarker() const;            ///< the cue-ball start marker
    std::vector<engine::Vec3> pockets() const;   ///< centres of the pockets' volumes
    float ballRadius() const;

    /// Puts a ball at rest at (x, y) on the table plane.
    void place(engine::GameObject& ball, engine::Vec2 at) const;
    /// Takes every object ball except `keep` off the table, far to the side, at rest.
    void parkAllBut(const std::vector<engine::GameObject*>& keep) const;

    /// Turns the cue so the next shot goes from the cue ball toward `target` (table plane).
    void aimAt(engine::Vec2 target);
    /// Pulls the power bar to `strength` (1 to 50) with the pointer and lets go.
    void shoot(int strength);
    /// Steps until the hand-over after the shot has returned the controls (the "Showing
    /// controllers" line); false after `maxSeconds`.
    bool waitForControls(float maxSeconds = 40.f);
    /// aimAt, shoot, waitForControls.
    bool playShot(engine::Vec2 target, int strength);

    /// Steps `seconds`, writing down every text the bubble begins to show.
    void run(float seconds);
    /// Steps until the bubble has shown a message `message` or `maxSeconds` pass.
    bool waitForBubble(const std::string& message, float maxSeconds = 15.f);
    /// Waits until the bubble's message window is over, so the next message shows at once.
    void waitForQuietBubble();
    /// Every message the bubble began to show, in order, with the game time.
    struct Shown {
        float time;
        std::string text;
    };
    const std::vector<Shown>& shown() const { return shown_; }
    std::string bubbleText() const;
    float bubbleAlpha() const;
    std::string livesText() const;

    /// Log lines written since `mark` (an index into the log) that contain `text`.
    int logCount(const std::string& text, size_t mark = 0) const;
    size_t logMark() const { return h.log().lines().size(); }

private:
    void watchBubble();
    std::vector<Shown> shown_;
    std::string lastState_;
    float lastStateTime_ = -1;
};

/// Taps the middle of a HUD element, as a finger would, and lets the press take effect.
void tap(Match& m, const engine::GameObject& element);

}  // namespace rules
