#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

/// On every ball: the rest check, contact sounds, the facts of the shot (first contact,
/// cushion contacts, pots) and the pocketing sequence.
class LockZPosition : public engine::Behaviour {
public:
    LockZPosition();

    /// The cue ball was potted (cleared by the hand-over and when the cue controller starts).
    static inline bool isStiger = false;

    engine::Ref<engine::Rigidbody> rigid;
    bool poted = false;
    float minVelocity = 0.005f;
    float minAngularVelocity = 0.25f;
    bool ballActive = true;
    std::shared_ptr<engine::PhysicMaterial> material;
    bool ballMoved = false;
    bool audioDisabled = false;
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    bool ballInactivePlayedAudio = false;
    engine::Vec3 velocity;

    /// A ball in play lies on the cloth: its z is 0 within this.
    static constexpr float kClothTolerance = 0.01f;
    /// Where potted balls enter the potted-ball widget when the scene has no tube.
    static constexpr engine::Vec3 kWidgetEntry{5.61f, 1.317f, 5.45f};
    /// Where potted balls enter the potted-ball widget: the top of its "Tube", which the
    /// scene stands beside the right rail of the table in play.
    static engine::Vec3 widgetEntry();

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    void CheckBallTags();
    void DisableWhiteBall();
    void DisableBall(const std::string& ii);
    void deactiveWhite();
    void disableMeshRenderer();
    void showMessage();
    void movePosition();
    engine::Coroutine showMessageWithDelay(float delayTime);
    void setBallMoved();

private:
    engine::Coroutine pocketing(std::string volumeTag, engine::Vec3 hole);
    /// Shows the ball dropping: held still, it slides into the middle of the hole and
    /// shrinks to `endScale`, as if seen falling away.
    engine::Coroutine dropIntoHole(float endScale);
    /// Undoes the drop once the game has put the ball back in play (the cue ball only).
    void backInPlay();

    engine::Vec3 hole_;  ///< centre of the pocket the ball went into
    bool dropped_ = false;
    int playLayer_ = 0;  ///< the layer the ball plays on
};
