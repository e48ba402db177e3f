#include "engine/audio/Audio.h"

#include "engine/app/Runtime.h"
#include "engine/audio/NullAudio.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
float gMasterVolume = 1.f;
}

int NullAudio::play(const AudioClip& clip, float, bool loop) {
    const int id = ++next_;
    channels_[id] = {double(Time::time()) + clip.length(), loop};
    return id;
}

bool NullAudio::playing(int channel) const {
    auto it = channels_.find(channel);
    return it != channels_.end() && (it->second.loop || Time::time() < it->second.end);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (!clip) return;
    auto& audio = Runtime::current().audio();
    if (channel_ >= 0) audio.stop(channel_);
    channel_ = audio.play(*clip, volume, loop);
}

void AudioSource::Stop() {
    if (channel_ < 0 || !Runtime::exists()) return;
    Runtime::current().audio().stop(channel_);
    channel_ = -1;
}

bool AudioSource::isPlaying() const {
    return channel_ >= 0 && Runtime::current().audio().playing(channel_);
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (channel_ >= 0) Runtime::current().audio().setVolume(channel_, v);
}

void AudioSource::OnDestroy() { Stop(); }

float AudioListener::volume() { return gMasterVolume; }

void AudioListener::setVolume(float v) {
    gMasterVolume = std::clamp(v, 0.f, 1.f);
    Runtime::current().audio().setMasterVolume(gMasterVolume);
}

}  // namespace engine
