/*
 * Synthesizes clips on worker threads and plays them through the runtime's backend; also holds the
 * silent backend's timing. A clip from `later` shares a pending block with its worker, which fills
 * it under one process-wide lock and wakes the waiters. `ensureMade` then moves the samples into
 * the clip, so it has to run before the backend reads them, as `AudioSource::Play` does. A source
 * keeps just the channel id it was given, with -1 for none.
 */
#include "engine/audio/Audio.h"

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/app/Runtime.h"
#include "engine/audio/NullAudio.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
float gMasterVolume = 1.f;
}

int NullAudio::play(const AudioClip& clip, float, bool loop) {
    const int id = ++next_;
    // The end is a moment on the game clock: 22050 samples at 44100 Hz last 0.5 s, so a clip
    // started at 10 ends at 10.5. A looping one ignores it.
    channels_[id] = {double(Time::time()) + clip.length(), loop};
    return id;
}

bool NullAudio::playing(int channel) const {
    auto it = channels_.find(channel);
    return it != channels_.end() && (it->second.loop || Time::time() < it->second.end);
}

struct SamplesBeingMade {
    std::vector<short> samples;
    bool done = false;
};

namespace {

// Never destroyed: a worker may still finish while the game exits.
std::mutex& makingLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::condition_variable& madeOne() {
    static auto* made = new std::condition_variable;
    return *made;
}
int gBeingMade = 0;

/// A copy of the process has none of its threads: one made while a sound is being made
/// would wait for it for ever, so a fork waits for every sound first.
void waitForEverySound() {
    std::unique_lock<std::mutex> lock(makingLock());
    madeOne().wait(lock, [] { return gBeingMade == 0; });
}

// Samples and flag change under one lock, so a waiter that sees `done` also sees the samples.
// Clips and forks wait on the same condition for different things, hence notify_all.
void finish(SamplesBeingMade& pending, std::vector<short> samples) {
    {
        std::lock_guard<std::mutex> lock(makingLock());
        pending.samples = std::move(samples);
        pending.done = true;
        --gBeingMade;
    }
    madeOne().notify_all();
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::later(std::string name, int sampleRate,
                                            std::function<std::vector<short>()> make) {
    // A static initializer runs once, so the fork handler is registered a single time however many
    // clips are made.
    static const bool forksWait = pthread_atfork(waitForEverySound, nullptr, nullptr) == 0;
    (void)forksWait;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->pending = std::make_shared<SamplesBeingMade>();
    {
        std::lock_guard<std::mutex> lock(makingLock());
        // Counted before the thread starts, so a fork cannot miss a sound about to be made and
        // `finish` cannot decrement first.
        ++gBeingMade;
    }
    // The worker holds the pending block, not the clip, so the clip may be dropped while its sound
    // is still being made.
    auto work = [pending = clip->pending, make] {
        std::vector<short> samples;
        try {
            samples = make();
        } catch (const std::exception& e) {
            // The samples stay empty but `finish` still runs; otherwise waiters would hang.
            Log::print("audio: cannot make a sound: ", e.what());
        }
        finish(*pending, std::move(samples));
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        work();  // no thread to spare: made here instead
    }
    return clip;
}

void AudioClip::ensureMade() {
    // Clips with ready samples, and repeated calls, return here without locking.
    if (!pending) return;
    std::unique_lock<std::mutex> lock(makingLock());
    madeOne().wait(lock, [this] { return pending->done; });
    samples = std::move(pending->samples);
    pending.reset();
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (!clip) return;
    clip->ensureMade();
    auto& audio = Runtime::current().audio();
    // Ends the previous play first, so that a restarted source does not sound twice.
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
