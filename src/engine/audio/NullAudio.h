#pragma once

#include <unordered_map>

#include "engine/audio/Audio.h"

namespace engine {

/// Silent audio for headless runs: a clip "plays" for its length on the game clock, so
/// is-playing answers as it would with a device.
class NullAudio : public AudioBackend {
public:
    int play(const AudioClip& clip, float volume, bool loop) override;
    void stop(int channel) override { channels_.erase(channel); }
    bool playing(int channel) const override;
    void setVolume(int, float) override {}
    void setMasterVolume(float) override {}
    void setPaused(bool) override {}

private:
    struct Channel {
        double end;
        bool loop;
    };
    std::unordered_map<int, Channel> channels_;
    int next_ = 0;
};

}  // namespace engine
