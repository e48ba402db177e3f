/*
 * Holds the synthesized game sounds to shared limits on length, loudness, attack and ending, then
 * checks the pitch of two of them. The list of clips at the instantiation supplies a maker, a
 * range of seconds and a loop flag, and the flag decides which ending rules apply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "scenes/art/sounds.h"

namespace {

struct Sound {
    const char* name;
    std::function<std::shared_ptr<engine::AudioClip>()> make;
    float minSeconds, maxSeconds;
    bool loops;
};

void PrintTo(const Sound& c, std::ostream* os) { *os << c.name; }

class ArtSounds : public testing::TestWithParam<Sound> {};

// Samples widen to int before abs, so -32768 gives 32768 and fails the check against 32767, as
// full positive scale does. An empty clip gives 0.
int peakOf(const engine::AudioClip& clip) {
    int peak = 0;
    for (short s : clip.samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

TEST_P(ArtSounds, ShortLoudEnoughAndNeverClipping) {
    const Sound& sound = GetParam();
    const auto clip = sound.make();
    // Stops here when empty, because front() and back() below need a sample.
    ASSERT_FALSE(clip->samples.empty());
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_GE(clip->length(), sound.minSeconds);
    EXPECT_LE(clip->length(), sound.maxSeconds);
    const int peak = peakOf(*clip);
    EXPECT_GT(peak, 12000);
    EXPECT_LT(peak, 32767) << "headroom below full scale";
    // Energy arrives early: the first tenth holds a good part of the peak.
    int earlyPeak = 0;
    for (size_t i = 0; i < clip->samples.size() / 10; ++i)
        earlyPeak = std::max(earlyPeak, std::abs(int(clip->samples[i])));
    // With a peak of 20000 the first tenth must exceed 5000; a sound that fades in slowly fails.
    EXPECT_GT(earlyPeak, peak / 4);
    if (sound.loops) {
        // The end runs into the start with no jump larger than the signal's own steps.
        int largestStep = 0;
        for (size_t i = 1; i < clip->samples.size(); ++i)
            largestStep = std::max(largestStep, std::abs(clip->samples[i] - clip->samples[i - 1]));
        // The seam from last sample to first is heard on each repeat, so it may be no steeper than
        // the steps inside the clip.
        EXPECT_LE(std::abs(clip->samples.front() - clip->samples.back()), largestStep);
    } else {
        EXPECT_LT(std::abs(int(clip->samples.back())), 200) << "ends in silence, no click";
        EXPECT_LT(std::abs(int(clip->samples.front())), 2000) << "no pop at the start";
    }
    EXPECT_EQ(sound.make()->samples, clip->samples) << "the same on every run";
}

INSTANTIATE_TEST_SUITE_P(Clips, ArtSounds,
                         testing::Values(Sound{"ballClick", art::ballClick, 0.02f, 0.08f, false},
                                         Sound{"cushionThump", art::cushionThump, 0.08f, 0.2f,
                                               false},
                                         Sound{"pocketDrop", art::pocketDrop, 0.2f, 0.5f, false},
                                         Sound{"tubeRoll", art::tubeRoll, 0.8f, 2.f, true},
                                         Sound{"cueStrike", art::cueStrike, 0.03f, 0.1f, false},
                                         Sound{"turnChime", art::turnChime, 0.25f, 0.6f, false},
                                         Sound{"clockTick", art::clockTick, 0.01f, 0.06f, false},
                                         Sound{"uiClick", art::uiClick, 0.01f, 0.05f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArtSoundsCharacter, ClicksAreBrightAndThumpsAreLow) {
    // Zero crossings per second estimate the dominant pitch.
    auto crossingsPerSecond = [](const engine::AudioClip& clip) {
        int crossings = 0;
        // A zero sample counts as positive. A pure tone crosses twice per cycle, so 3000 crossings
        // a second is roughly 1500 Hz and 1000 roughly 500 Hz.
        for (size_t i = 1; i < clip.samples.size(); ++i)
            crossings += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
        return crossings / clip.length();
    };
    EXPECT_GT(crossingsPerSecond(*art::ballClick()), 3000.f);
    EXPECT_LT(crossingsPerSecond(*art::cushionThump()), 1000.f);
}

}  // namespace
