#include "scenes/art/sounds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scenes/art/noise.h"

namespace art {
namespace {

constexpr float kTwoPi = 6.2831853f;
/// Samples between exact phases of a harmonic synthesized by turning a phasor.
constexpr size_t kExactEvery = 1024;

/// A float buffer that sounds are mixed into before they become 16-bit samples.
class Mix {
public:
    explicit Mix(float seconds) : samples_(static_cast<size_t>(seconds * kSoundRate), 0.f) {}

    size_t size() const { return samples_.size(); }
    float& at(size_t i) { return samples_[i]; }

    /// A sine of `freq` Hz starting at `start` seconds with amplitude `amp`, decaying with
    /// time constant `decay`; `glide` raises the pitch by that fraction at the onset,
    /// settling within `decay` / 4 (struck objects ring sharp at first).
    void ring(float freq, float amp, float decay, float start = 0.f, float glide = 0.f) {
        double phase = 0.0;
        const size_t first = static_cast<size_t>(start * kSoundRate);
        for (size_t i = first; i < samples_.size(); ++i) {
            const float t = static_cast<float>(i - first) / kSoundRate;
            const float envelope = amp * std::exp(-t / decay) * attack(t);
            if (envelope < 1e-5f && t > decay) break;
            const float f = freq * (1.f + glide * std::exp(-t * 4.f / decay));
            phase += kTwoPi * f / kSoundRate;
            samples_[i] += envelope * static_cast<float>(std::sin(phase));
        }
    }

    /// A burst of noise through a one-pole low-pass at `cutoff` Hz (or the difference of
    /// successive samples when `highPass` is set), decaying with `decay`.
    void noise(float amp, float decay, float cutoff, std::uint32_t seed, float start = 0.f,
               bool highPass = false) {
        NoiseSource source(seed);
        const float alpha = 1.f - std::exp(-kTwoPi * cutoff / kSoundRate);
        float low = 0.f, previous = 0.f;
        const size_t first = static_cast<size_t>(start * kSoundRate);
        for (size_t i = first; i < samples_.size(); ++i) {
            const float t = static_cast<float>(i - first) / kSoundRate;
            const float envelope = amp * std::exp(-t / decay) * attack(t);
            if (envelope < 1e-5f && t > decay) break;
            const float n = source.next();
            low += alpha * (n - low);
            const float value = highPass ? (n - previous) * 0.5f : low;
            previous = n;
            samples_[i] += envelope * value;
        }
    }

    /// Scales so the loudest sample reaches `peak` (of full scale), fades the last
    /// `fadeOut` seconds to silence, and packs the result as a clip.
    std::shared_ptr<engine::AudioClip> finish(std::string name, float peak, float fadeOut) {
        const size_t fade = std::min(samples_.size(), static_cast<size_t>(fadeOut * kSoundRate));
        for (size_t i = 0; i < fade; ++i)
            samples_[samples_.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        float loudest = 0.f;
        for (float s : samples_) loudest = std::max(loudest, std::abs(s));
        const float gain = loudest > 0.f ? peak * 32767.f / loudest : 0.f;
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = std::move(name);
        clip->sampleRate = kSoundRate;
        clip->samples.reserve(samples_.size());
        for (float s : samples_)
            clip->samples.push_back(
                static_cast<short>(std::clamp(std::lround(s * gain), -32767l, 32767l)));
        return clip;
    }

private:
    /// A 0.3 ms rise, so even the sharpest onset does not pop.
    static float attack(float t) { return std::min(t / 0.0003f, 1.f); }

    std::vector<float> samples_;
};

}  // namespace

std::shared_ptr<engine::AudioClip> ballClick() {
    Mix m(0.04f);
    m.ring(2350.f, 1.f, 0.007f, 0.f, 0.03f);
    m.ring(3150.f, 0.7f, 0.0055f);
    m.ring(4050.f, 0.45f, 0.004f);
    m.ring(5600.f, 0.25f, 0.0025f);
    m.noise(0.6f, 0.0006f, 0.f, 101u, 0.f, true);
    return m.finish("ballClick", 0.9f, 0.004f);
}

std::shared_ptr<engine::AudioClip> cushionThump() {
    Mix m(0.12f);
    m.ring(95.f, 1.f, 0.04f, 0.f, 0.25f);
    m.ring(150.f, 0.6f, 0.028f, 0.f, 0.2f);
    m.ring(210.f, 0.35f, 0.018f);
    m.noise(0.5f, 0.012f, 600.f, 202u);
    return m.finish("cushionThump", 0.9f, 0.02f);
}

std::shared_ptr<engine::AudioClip> pocketDrop() {
    Mix m(0.3f);
    // The ball lands in the pocket: a hollow knock...
    m.ring(190.f, 1.f, 0.06f, 0.f, 0.1f);
    m.ring(470.f, 0.5f, 0.035f);
    m.ring(900.f, 0.3f, 0.015f);
    m.noise(0.4f, 0.008f, 1500.f, 303u);
    // ...then settles against the walls in smaller and smaller knocks.
    const float rattles[] = {0.095f, 0.15f, 0.195f, 0.232f, 0.262f};
    float amp = 0.5f;
    for (float when : rattles) {
        m.ring(1200.f, amp, 0.004f, when);
        m.ring(1900.f, amp * 0.6f, 0.003f, when);
        m.ring(300.f, amp * 0.8f, 0.015f, when);
        amp *= 0.75f;
    }
    return m.finish("pocketDrop", 0.9f, 0.02f);
}

std::shared_ptr<engine::AudioClip> tubeRoll() {
    constexpr float kLength = 1.2f;
    Mix m(kLength);
    const size_t n = m.size();
    // The rumble is a sum of sines that each fit a whole number of cycles into the clip,
    // with random phases: noise-like, yet exactly periodic, so the loop has no seam.
    NoiseSource random(404u);
    const int firstHarmonic = static_cast<int>(35.f * kLength);
    const int lastHarmonic = static_cast<int>(220.f * kLength);
    for (int k = firstHarmonic; k <= lastHarmonic; ++k) {
        const float freq = k / kLength;
        const float amp = (0.6f + 0.4f * random.next()) / std::sqrt(freq);
        const float phase = random.next() * 3.14159265f;
        const double step = kTwoPi * static_cast<double>(k) / static_cast<double>(n);
        // A phasor turned by `step` each sample stands in for a sine per sample (thousands
        // of harmonic samples would otherwise cost a noticeable part of the start), set
        // afresh from the exact angle every so often so that rounding cannot build up.
        const double turnCos = std::cos(step), turnSin = std::sin(step);
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i) {
            if (i % kExactEvery == 0) {
                re = std::cos(step * i + phase);
                im = std::sin(step * i + phase);
            }
            m.at(i) += amp * static_cast<float>(im);
            const double turned = re * turnCos - im * turnSin;
            im = re * turnSin + im * turnCos;
            re = turned;
        }
    }
    // The rolling swells twice per loop, and the ball ticks over the tube's joints.
    for (size_t i = 0; i < n; ++i) {
        const float swell = 0.75f + 0.25f * static_cast<float>(std::sin(kTwoPi * 2.0 * i / n));
        m.at(i) *= 0.12f * swell;
    }
    constexpr int kTicks = 8;
    for (int t = 0; t < kTicks; ++t) {
        const size_t start = n * t / kTicks + 400u;
        const float amp = 0.55f + 0.15f * random.next();
        for (size_t j = 0; j < 2205; ++j) {
            const float s = static_cast<float>(j) / kSoundRate;
            const float v = amp * std::exp(-s / 0.006f) *
                            (std::sin(kTwoPi * 720.f * s) + 0.5f * std::sin(kTwoPi * 1450.f * s));
            m.at((start + j) % n) += v * std::min(s / 0.0003f, 1.f);
        }
    }
    return m.finish("tubeRoll", 0.8f, 0.f);
}

std::shared_ptr<engine::AudioClip> cueStrike() {
    Mix m(0.06f);
    m.ring(620.f, 1.f, 0.012f, 0.f, 0.08f);
    m.ring(1130.f, 0.6f, 0.008f);
    m.ring(1760.f, 0.35f, 0.005f);
    m.ring(2900.f, 0.2f, 0.0025f);
    m.noise(0.5f, 0.0015f, 4000.f, 505u);
    return m.finish("cueStrike", 0.9f, 0.008f);
}

std::shared_ptr<engine::AudioClip> turnChime() {
    Mix m(0.4f);
    auto bell = [&m](float freq, float start) {
        m.ring(freq, 1.f, 0.18f, start);
        m.ring(freq * 2.f, 0.3f, 0.09f, start);
        m.ring(freq * 3.01f, 0.12f, 0.05f, start);
    };
    bell(880.f, 0.f);
    bell(1318.5f, 0.13f);
    return m.finish("turnChime", 0.75f, 0.03f);
}

std::shared_ptr<engine::AudioClip> clockTick() {
    Mix m(0.03f);
    m.ring(1900.f, 1.f, 0.003f);
    m.ring(3800.f, 0.4f, 0.0015f);
    m.noise(0.15f, 0.002f, 3000.f, 606u);
    return m.finish("clockTick", 0.55f, 0.005f);
}

std::shared_ptr<engine::AudioClip> uiClick() {
    Mix m(0.025f);
    // A falling pitch reads as a soft "pop".
    m.ring(900.f, 1.f, 0.005f, 0.f, 0.7f);
    m.ring(3000.f, 0.2f, 0.002f);
    return m.finish("uiClick", 0.7f, 0.004f);
}

}  // namespace art
