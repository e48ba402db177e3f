#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

/// Keeps the last shot as the player saw and heard it, for the instant replay. From the
/// strike until the motion watch finds the balls at rest, every physics tick writes a key for
/// each ball whose look changed since its last key (a ball at rest costs nothing), and notes
/// each sound a ball starts with its tick and volume. The cue's place and pull just before
/// the strike are kept too. A new strike starts a new recording. It only reads the match.
///
/// Cost: a key is 40 bytes, so a shot costs at most 16 balls x 40 B x 50 ticks/s x 12 s =
/// 384 KB; a longer shot is kept up to its first 12 seconds.
class ShotRecorder : public engine::Behaviour {
public:
    /// How a ball looked at one tick.
    struct Pose {
        engine::Vec3 position;
        engine::Quat rotation;
        float scale = 1;
        bool shown = false;  ///< drawn at the table: not put away, not in the potted-ball tube
        bool operator==(const Pose&) const = default;
    };
    /// A ball's look from `tick` (physics ticks after the strike) until its next key.
    struct Key {
        std::uint16_t tick;
        std::uint8_t ball;  ///< index in the rack, 0 the cue ball
        Pose pose;
    };
    struct Sound {
        std::uint16_t tick;
        float volume;
        std::shared_ptr<engine::AudioClip> clip;
    };
    /// The cue as the strike began: turned to the aim, the stick's place drawn back by the
    /// pull and at rest.
    struct Strike {
        bool seen = false;  ///< the stick was drawn while the shot was aimed
        engine::Quat aim;
        engine::Vec3 stickDrawn;
        engine::Vec3 stickAtRest;
    };

    static constexpr float kMaxSeconds = 12.f;

    /// A whole shot is recorded: struck, and its balls came to rest (or the time ran out).
    bool ready() const { return !recording_ && !keys_.empty(); }
    int ballCount() const { return ballCount_; }
    /// Physics ticks from the strike to the end of the recording.
    int ticks() const { return ticks_; }
    const std::vector<Key>& keys() const { return keys_; }
    const std::vector<Sound>& sounds() const { return sounds_; }
    const Strike& strike() const { return strike_; }
    /// The memory the recording holds.
    std::size_t bytes() const;

    void FixedUpdate() override;

private:
    struct Emitter {
        engine::Ref<engine::AudioSource> source;
        int ball;
        bool playing = false;
        float volume = 0;
    };

    void begin();
    void record();
    void finish();
    void noteCue();
    Pose poseOf(const engine::GameObject& ball) const;
    void listen();

    bool inShot_ = false;  ///< the strike of the shot in play has been seen
    bool recording_ = false;
    int ballCount_ = 0;
    int ticks_ = 0;
    std::vector<Key> keys_;
    std::vector<Sound> sounds_;
    std::vector<Pose> last_;  ///< each ball's latest key
    std::vector<Emitter> emitters_;
    Strike strike_;
    Strike aiming_;  ///< the cue as last seen before the strike
};
