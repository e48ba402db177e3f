#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

/// A sound in memory: mono 16-bit samples at `sampleRate`. The game synthesizes its clips.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<short> samples;
    float length() const { return samples.empty() ? 0.f : float(samples.size()) / sampleRate; }

    /// A clip whose samples `make` computes on a worker thread, started at once, so that
    /// making sounds does not hold up the first frame. The clip has no samples until
    /// `ensureMade`. A copy of the process (fork) is made only once every such clip is made.
    static std::shared_ptr<AudioClip> later(std::string name, int sampleRate,
                                            std::function<std::vector<short>()> make);
    /// Takes the samples of a `later` clip, waiting for them if they are still being made
    /// (a sound is made long before a player can trigger it); a source calls this on the
    /// main thread before it plays the clip.
    void ensureMade();

    std::shared_ptr<struct SamplesBeingMade> pending;  ///< set until `ensureMade`
};

/// Where sound goes: a mixer device, or nowhere (headless). Channels are the backend's.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts a clip; returns a channel id, or -1 when none is free.
    virtual int play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(int channel) = 0;
    virtual bool playing(int channel) const = 0;
    virtual void setVolume(int channel, float volume) = 0;
    virtual void setMasterVolume(float volume) = 0;
    /// Holds every sound where it is, and the ones started meanwhile at their start, until
    /// they are let go on (the app in the background).
    virtual void setPaused(bool paused) = 0;
};

/// A sound emitter on a scene object.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;
    bool loop = false;
    bool playOnAwake = false;

    void Play();  ///< restarts the clip
    void Stop();
    bool isPlaying() const;
    void setVolume(float v);

    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override { Stop(); }

private:
    int channel_ = -1;
};

/// The global volume (0 to 1) of every source.
class AudioListener {
public:
    static float volume();
    static void setVolume(float v);
};

}  // namespace engine
