#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <unordered_map>

#include "engine/audio/Audio.h"

namespace engine::sdl {

/// Sound through SDL_mixer. Every play gets an id of its own even though the mixer reuses
/// its channels: an id only plays while its channel still plays the sound it started. Each
/// play converts the clip to the device's format once; the copy is freed when it is done.
class MixerAudio : public AudioBackend {
public:
    /// Opens the default sound device; nullptr (logged) when there is none.
    static std::unique_ptr<MixerAudio> open();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    int play(const AudioClip& clip, float volume, bool loop) override;
    void stop(int id) override;
    bool playing(int id) const override;
    void setVolume(int id, float volume) override;
    void setMasterVolume(float volume) override;
    void setPaused(bool paused) override;

    static constexpr int kChannels = 32;

private:
    MixerAudio(int frequency, Uint16 format, int channels);
    struct Sound {
        int channel;
        Mix_Chunk* chunk;
        float volume;
    };
    Mix_Chunk* convert(const AudioClip& clip) const;
    bool stillPlaying(const Sound& sound) const;
    void applyVolume(const Sound& sound) const;
    /// Frees the sounds that have ended.
    void reap();

    int frequency_;
    Uint16 format_;
    int deviceChannels_;
    float master_ = 1.f;
    bool paused_ = false;
    int nextId_ = 0;
    std::unordered_map<int, Sound> sounds_;
};

}  // namespace engine::sdl
