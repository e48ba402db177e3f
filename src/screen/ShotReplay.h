#pragma once

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "match/ShotRecorder.h"

/// The instant replay of the last shot. Its button shows once a shot is over and the
/// controls are back (never while balls roll, the ball in hand is dragged, the spin
/// selector is open or a panel is up, nor before the first shot). Opened, it plays the
/// recording of `recorder` on the table, at full or half speed, over and over, with the
/// shot's sounds; a tap anywhere or the back key closes it.
///
/// It changes only what is drawn: stand-ins without bodies play the balls and the cue,
/// while the match's own balls, their shadows, the cue, its lines and the ball-in-hand
/// marker stop being drawn; closing draws again exactly what it stopped drawing. Lives,
/// turns, saved progress and the physics are never touched.
class ShotReplay : public engine::Behaviour {
public:
    /// The replay of the game scene on show.
    static inline engine::Ref<ShotReplay> instance;

    engine::Ref<ShotRecorder> recorder;
    engine::Ref<engine::GameObject> button;   ///< the HUD's replay button
    engine::Ref<engine::GameObject> overlay;  ///< shown while it plays; takes the pointer
    engine::Ref<engine::Text> speedCaption;   ///< the speed toggle's caption

    /// Seconds of the cue's stroke before the strike, and of the last frame held at the end.
    static constexpr float kLeadIn = 0.5f;
    static constexpr float kEndHold = 1.f;
    static constexpr float kHalfSpeed = 0.5f;

    void Awake() override;
    void Update() override;

    /// When the button shows: a whole shot is recorded and nothing is under way.
    bool canOpen() const;
    void open();
    void close();
    bool isOpen() const { return open_; }
    /// Full speed to half speed and back.
    void toggleSpeed();
    float speed() const { return speed_; }
    /// Seconds of one pass of the replay at full speed, stroke and end hold included.
    float length() const;
    /// Passes played through to their end since it was opened.
    int passes() const { return passes_; }

private:
    struct StandIn {
        engine::Ref<engine::GameObject> ball;
        engine::Ref<engine::GameObject> shadow;
    };

    void build();
    void show(float time);
    void showStick(float time);
    void playSoundsUpTo(float time);
    void hideDrawn(engine::GameObject& g);
    void hideLive();
    void restoreLive();
    void showSpeed();

    bool open_ = false;
    float speed_ = 1.f;
    float time_ = 0;  ///< seconds of the shot, from -kLeadIn
    size_t nextSound_ = 0;
    int passes_ = 0;
    bool pressedWhileOpen_ = false;
    bool tookPress_ = false;  ///< a control of the overlay took this frame's press

    std::vector<std::vector<ShotRecorder::Key>> tracks_;  ///< each ball's keys
    std::vector<StandIn> balls_;
    engine::Ref<engine::GameObject> tableCentre_;  ///< where the shadows are pushed away from
    engine::Ref<engine::GameObject> stick_;
    std::vector<engine::Ref<engine::AudioSource>> voices_;
    size_t nextVoice_ = 0;

    std::vector<engine::Ref<engine::Renderer>> hidden_;
    engine::Ref<engine::GameObject> hiddenLines_;
    engine::Quat aimAtOpen_;
};
