#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

class ShotPowerScript;
class GameControllerScript;

/// The player's side of the shot cycle, on the cue ball: aiming by drag
/// (CueControllerAim.cpp); the aiming lines, the strike and its tunnelling correction
/// (CueController.cpp); the verdict and hand-over (CueControllerTurns.cpp); the cue ball's
/// re-spot and placement by hand (CueControllerBallInHand.cpp).
class CueController : public engine::Behaviour {
public:
    /// Registers the methods reached by name: "ShowAllControllers" (the delayed call of the
    /// hand-over) and "stopTimer" (a scene binding).
    CueController();

    // Wired in the scene ("scene" fields) and found at set-up, in the game's order.
    engine::Ref<engine::GameObject> cue;
    engine::Ref<engine::GameObject> posDetector;
    engine::Ref<engine::Rigidbody> rigidbody;
    bool isServer = false;
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::LineRenderer> lineRenderer3;
    engine::Ref<engine::GameObject> ShotPowerInd;
    engine::Ref<ShotPowerScript> ShotPowerIndicator;
    engine::Ref<engine::GameObject> targetLine;
    engine::Ref<engine::GameObject> circle;
    /// The last aim cast, kept from frame to frame: what it met (a handle, which knows when
    /// its object is gone) and how far the cue ball travelled to meet it.
    struct AimHit {
        engine::Ref<engine::GameObject> object;
        float distance = 0;
    };
    std::optional<AimHit> hitInfo;
    struct Ray {
        engine::Vec3 origin, direction;
    } ray;
    std::uint32_t layerMask = engine::Physics::AllLayers;
    engine::Vec3 endPosition;
    float radius = 0;
    bool displayTouched = false;
    bool isFirstTouch = false;
    int steps = 0;
    bool shouldShot = false;
    bool startShoot = false;
    bool dataSent = false;
    bool ballsInMovement = false;
    engine::Vec3 circleShotPos;
    engine::Vec3 initShotPos;
    engine::Vec3 shotDirection;
    bool ballCollideFirst = false;
    engine::Vec3 trickShotAdd;
    bool spinShowed = false;
    engine::Ref<engine::GameObject> cueSpinObject;
    bool shotMyTurnDone = false;
    engine::Ref<engine::GameObject> gameControllerObject;
    engine::Ref<GameControllerScript> gameControllerScript;
    bool movingWhiteBall = false;
    engine::Ref<engine::GameObject> whiteBallLimits;
    engine::Ref<engine::GameObject> ballHand;
    std::vector<engine::Ref<engine::GameObject>> callPocketsButtons;
    std::vector<engine::Ref<engine::GameObject>> calledPockets;
    bool canShowControllers = true;
    engine::Ref<engine::GameObject> prizeText;
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    engine::Ref<engine::GameObject> audioController;
    engine::Ref<engine::GameObject> wrongBall;
    std::vector<std::shared_ptr<engine::Texture>> cueTextures;
    engine::Ref<engine::GameObject> chatButton;
    engine::Vec3 touchMousePos;
    engine::Ref<engine::GameObject> cueSprite;

    /// Cue-ball layers: normal, and while the tunnelling correction is armed.
    static constexpr int kWhiteBallLayer = 8;
    static constexpr int kArmedLayer = 11;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Aiming and the strike.
    /// One aiming step, every frame: turns the cue by this frame's drag and redraws the lines.
    void rotateCue();
    void drawTargetLines();
    void drawLine(const engine::Vec3& linePos);
    void checkFirstCollision();
    void shotMyTurn();

    /// A shot as the strike takes it: the aim in the table's plane, the power bar's steps,
    /// the cue's power bonus, the spin offset as the selector writes it, and where the cue
    /// ball was put by hand when it was in hand.
    struct Strike {
        engine::Vec3 direction;
        int steps = 1;
        int cuePower = 0;
        engine::Vec3 spin;
        std::optional<engine::Vec3> cueBallInHand;
    };
    /// Called at each strike of this device's player, before the impulse is applied.
    std::function<void(const Strike&)> onStrike;
    /// Plays a shot struck on another device on the next physics tick, through the same
    /// strike: the cue ball goes where it was put by hand and the aim is cast from there, so
    /// both devices apply the same impulse at the same point.
    void playStrike(const Strike& strike);
    /// The cue's direction in the table's plane, as the strike reads it.
    engine::Vec3 aimDirection() const;
    /// Turns the cue to point along `direction` (in the table's plane).
    void turnCueTo(const engine::Vec3& direction);
    void changeCueImage(int index);
    void setPrizeText();

    // Verdict and hand-over.
    void setTurnOffline(bool showTurnMessage);
    /// The hand-over of `setTurnOffline` on a verdict already in the match state (its own,
    /// or one another device reached).
    void handOver(bool showTurnMessage);
    void checkShot();
    /// The lives the pending life accounting of `ShowAllControllers` will take.
    static int pendingLifeCost();
    void ShowAllControllers();
    void HideAllControllers();
    void hidePocketButtons();
    void hideCalledPockets();
    engine::Coroutine heartbrokenShow();
    void stopTimer();

    // Ball in hand.
    void getNewWhiteBallPosition(bool center);
    /// At the hand-over: re-spots the cue ball unless it lies in play on the cloth within
    /// reach of the table's limits, so every shot leaves it where it can be played.
    void respotIfOffTheTable();
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    // The drag's turning axis, kept while the drag runs near a diagonal so that its sense
    // does not flip between the horizontal and the vertical rule.
    bool turnsByHorizontal_ = false;
    // What the held press was doing as of the last frame it was held: setting spin, or
    // dragging the fine-aim strip.
    bool spinDrag_ = false;
    bool fineAimDrag_ = false;
    // The drag's frames of the last tenth of a second: their length and the pointer's travel.
    struct DragSample {
        float seconds, travel;
    };
    std::deque<DragSample> dragSamples_;
    void noteDragTravel(float seconds, float travel);
    /// The pointer's travel per 1/30 s, averaged over the drag's last frames.
    float dragTravelPerSpan() const;
    /// Turns the cue by this frame's pointer movement (`dx`, `dy`), the pointer now at `p`.
    void turnCue(engine::GameObject& turning, float dx, float dy, const engine::Vec3& p);

    std::optional<Strike> receivedStrike_;
    // The cue ball has met an object ball since the last hand-over, as the rules' own record
    // has it; that record counts only on the device whose side shoots, and the tunnelling
    // correction must run alike on every device that plays the shot.
    bool metABall_ = false;
    /// The aim cast of the lines from the cue ball along `dir`: what it meets, the ghost
    /// ball's place and whether a ball is met first.
    void castAim(const engine::Vec3& dir);
    void strike(const Strike& shot);
};
