/*
 * Plays clips through SDL_mixer, keeping a table from play ids to channel, chunk and volume. A
 * play frees the ended sounds, converts the clip, starts a free channel and records it; later
 * calls find the id and check that the channel still carries that chunk before they touch it. Each
 * table entry owns its chunk until `reap`, `stop` or the destructor frees it. Master volume and
 * the paused flag are remembered here, because sounds started later must follow them too.
 */
#include "engine/audio/sdl/MixerAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine::sdl {

std::unique_ptr<MixerAudio> MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::print("audio: no sound device (", SDL_GetError(), "); playing silently");
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::print("audio: cannot open the sound device (", Mix_GetError(), "); playing silently");
        // The subsystem stays up until SDL_Quit: quitting it here waits out the sound
        // driver's device watch (about 100 ms on ALSA), which delayed the first frame.
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may have been opened with other settings than those asked for, and `convert` must
    // target the real ones.
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudio>(new MixerAudio(frequency, format, channels));
}

MixerAudio::MixerAudio(int frequency, Uint16 format, int channels)
    : frequency_(frequency), format_(format), deviceChannels_(channels) {}

// Channels are halted before their chunks are freed, so the mixer is not reading a buffer as it
// goes away; the device closes after that.
MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [id, sound] : sounds_) Mix_FreeChunk(sound.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::convert(const AudioClip& clip) const {
    if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
    SDL_AudioCVT cvt;
    // The source is always one channel of native 16-bit samples. A negative result means that no
    // conversion exists; zero means that none is needed.
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format_, Uint8(deviceChannels_),
                          frequency_) < 0) {
        Log::print("audio: cannot convert ", clip.name, ": ", SDL_GetError());
        return nullptr;
    }
    const int bytes = int(clip.samples.size() * sizeof(short));
    // Conversion happens in place, so the buffer needs room for its largest stage: 1000 samples
    // are 2000 bytes, and a `len_mult` of 2 makes that 4000.
    cvt.len = bytes;
    // SDL_malloc: the chunk owns the buffer and Mix_FreeChunk releases it with SDL_free.
    cvt.buf = static_cast<Uint8*>(SDL_malloc(size_t(bytes) * std::max(cvt.len_mult, 1)));
    if (!cvt.buf) return nullptr;
    std::memcpy(cvt.buf, clip.samples.data(), size_t(bytes));
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::print("audio: cannot convert ", clip.name, ": ", SDL_GetError());
        SDL_free(cvt.buf);
        return nullptr;
    }
    // `len_cvt` is the converted size, which can be smaller than the buffer; without a conversion
    // the input size holds.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(cvt.buf, Uint32(cvt.needed ? cvt.len_cvt : bytes));
    if (!chunk) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    // Mix_QuickLoad_RAW leaves the buffer with the caller; this flag hands it to the chunk.
    chunk->allocated = 1;
    return chunk;
}

// Both tests matter: the channel may have gone idle, or may carry a later sound. A paused channel
// still counts as playing, so held sounds are not reaped. Chunks in the table are not freed yet,
// so no newer chunk can share their address.
bool MixerAudio::stillPlaying(const Sound& sound) const {
    return Mix_Playing(sound.channel) && Mix_GetChunk(sound.channel) == sound.chunk;
}

void MixerAudio::applyVolume(const Sound& sound) const {
    // Source volume 0.5 under master 0.5 gives 0.25, which is 32 of the mixer's 128 steps.
    Mix_Volume(sound.channel,
               int(std::lround(std::clamp(sound.volume * master_, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void MixerAudio::reap() {
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        if (stillPlaying(it->second)) {
            ++it;
            continue;
        }
        Mix_FreeChunk(it->second.chunk);
        it = sounds_.erase(it);
    }
}

int MixerAudio::play(const AudioClip& clip, float volume, bool loop) {
    reap();
    Mix_Chunk* chunk = convert(clip);
    if (!chunk) return -1;
    // Starting a channel lets it go even while the rest are held, so a sound started in the
    // background starts silent and is held before the mixer plays any of it.
    const int free = Mix_GroupAvailable(-1);
    if (free >= 0 && paused_) Mix_Volume(free, 0);
    const int channel = free < 0 ? -1 : Mix_PlayChannel(free, chunk, loop ? -1 : 0);
    if (channel < 0) {
        Mix_FreeChunk(chunk);
        return -1;
    }
    // Held before `applyVolume` below restores the volume; the other order could let a moment of
    // sound out.
    if (paused_) Mix_Pause(channel);
    const int id = ++nextId_;
    const Sound& sound = sounds_[id] = Sound{channel, chunk, volume};
    applyVolume(sound);
    return id;
}

void MixerAudio::stop(int id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    // An ended sound's channel may already play another one, which must not be cut off. The chunk
    // is freed either way.
    if (stillPlaying(it->second)) Mix_HaltChannel(it->second.channel);
    Mix_FreeChunk(it->second.chunk);
    sounds_.erase(it);
}

bool MixerAudio::playing(int id) const {
    auto it = sounds_.find(id);
    return it != sounds_.end() && stillPlaying(it->second);
}

void MixerAudio::setVolume(int id, float volume) {
    auto it = sounds_.find(id);
    if (it == sounds_.end() || !stillPlaying(it->second)) return;
    it->second.volume = volume;
    applyVolume(it->second);
}

void MixerAudio::setPaused(bool paused) {
    // Remembered for `play`, since pausing the channels now does not hold a sound started later.
    paused_ = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void MixerAudio::setMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.f, 1.f);
    // Each entry keeps its unscaled volume, so nothing is lost as the master moves: 0.8 under
    // master 0.5 sounds at 0.4, and at 0.8 again under master 1.
    for (const auto& [id, sound] : sounds_)
        if (stillPlaying(sound)) applyVolume(sound);
}

}  // namespace engine::sdl
