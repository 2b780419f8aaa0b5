/*
 * Tests mixFrames, which sums MixSources into interleaved int16 stereo. Each source is placed at
 * its firstFrame and scaled by a gain clamped to [0, 1]. The sum is clipped to ±32767, and frames
 * no source covers are written as zero. ConstantSource holds a single value, so each expected
 * output is one number.
 */
#include "audio/engine/mixer.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace audio {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A source of `frames` frames, every sample `value`.
struct ConstantSource {
    ConstantSource(float value, std::size_t frames)
        : samples(frames * 2, value) {}
    MixSource at(std::size_t firstFrame, float gain) const {
        // Samples are stereo pairs, so the frame count is half the sample count.
        return MixSource{samples.data(), samples.size() / 2, firstFrame, gain};
    }
    std::vector<float> samples;
};

std::vector<std::int16_t> mix(const std::vector<MixSource>& sources, std::size_t frames) {
    // Prefilled so a mixer that left uncovered frames untouched would fail the comparison.
    std::vector<std::int16_t> output(frames * 2, 12345); // stale content must go
    mixFrames(sources, output);
    return output;
}

struct GainCase {
    float gain;
    std::int16_t expected; // for samples of 0.5
};

class MixerGain : public testing::TestWithParam<GainCase> {};

TEST_P(MixerGain, ClampsTheGainToZeroThroughOne) {
    const ConstantSource source(0.5f, 4);
    for (std::int16_t sample : mix({source.at(0, GetParam().gain)}, 4)) {
        EXPECT_EQ(sample, GetParam().expected);
    }
}

// 0.5 at gain 0.5 is 0.25, and 0.25 * 32767 = 8191.75 rounds to 8192. A gain above 1 plays at full
// level, and a negative or NaN gain is silence.
INSTANTIATE_TEST_SUITE_P(Gains, MixerGain,
                         testing::Values(GainCase{0.0f, 0}, GainCase{0.5f, 8192},
                                         GainCase{1.0f, 16384},
                                         GainCase{7.0f, 16384}, // volume 700: full level, no more
                                         GainCase{-3.0f, 0},    // not an inverted signal
                                         GainCase{kNaN, 0}));

TEST(Mixer, ClampGainTable) {
    EXPECT_EQ(clampGain(0.25f), 0.25f);
    EXPECT_EQ(clampGain(1000.0f), 1.0f);
    EXPECT_EQ(clampGain(-0.01f), 0.0f);
    EXPECT_EQ(clampGain(kNaN), 0.0f);
    EXPECT_EQ(clampGain(std::numeric_limits<float>::infinity()), 1.0f);
}

struct SampleCase {
    float sample;
    std::int16_t expected;
};

class MixerConversion : public testing::TestWithParam<SampleCase> {};

TEST_P(MixerConversion, ClipsAndRoundsToInt16) {
    const ConstantSource source(GetParam().sample, 1);
    const std::vector<std::int16_t> output = mix({source.at(0, 1.0f)}, 1);
    EXPECT_EQ(output[0], GetParam().expected);
    EXPECT_EQ(output[1], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ends, MixerConversion,
                         testing::Values(SampleCase{1.0f, 32767}, SampleCase{-1.0f, -32767},
                                         SampleCase{1.5f, 32767}, SampleCase{-40.0f, -32767},
                                         SampleCase{0.0f, 0}, SampleCase{1.0f / 32767, 1},
                                         SampleCase{-1.0f / 32767, -1}, SampleCase{kNaN, 0}));

TEST(Mixer, AddsChannelsAndClipsTheirSum) {
    const ConstantSource quiet(0.25f, 8);
    const ConstantSource loud(0.8f, 8);
    // The sources are summed before conversion: 0.25 + 0.25 = 0.5 gives 16384.
    EXPECT_EQ(mix({quiet.at(0, 1.0f), quiet.at(0, 1.0f)}, 8)[0], 16384);
    // Two loud channels clip at full scale instead of wrapping around.
    for (std::int16_t sample : mix({loud.at(0, 1.0f), loud.at(0, 1.0f)}, 8)) {
        // 0.8 + 0.8 = 1.6 clips to full scale on every sample.
        EXPECT_EQ(sample, 32767);
    }
    const ConstantSource negative(-0.8f, 8);
    EXPECT_EQ(mix({negative.at(0, 1.0f), negative.at(0, 1.0f)}, 8)[3], -32767);
}

TEST(Mixer, PlacesSourcesAndSilencesWhatNoneCovers) {
    const ConstantSource source(0.5f, 3);
    // Frames 2..4 of 6 covered; the source's frames past the output are ignored.
    const std::vector<std::int16_t> output = mix({source.at(2, 1.0f), source.at(5, 1.0f)}, 6);
    const std::vector<std::int16_t> expected = {0,     0,     0,     0,     16384, 16384,
                                                16384, 16384, 16384, 16384, 16384, 16384};
    EXPECT_EQ(output, expected);
    // With no sources every sample is zero.
    EXPECT_EQ(mix({}, 3), std::vector<std::int16_t>(6, 0));
}

TEST(Mixer, MixesAcrossItsInternalBlocks) {
    // Longer than one block of the accumulator, starting in the middle of one.
    const ConstantSource source(0.5f, 3000);
    // The source covers frames 700 to 3699; the checks test each side of both edges and the
    // output's last frame.
    const std::vector<std::int16_t> output = mix({source.at(700, 1.0f)}, 4000);
    EXPECT_EQ(output[2 * 699 + 1], 0);
    EXPECT_EQ(output[2 * 700], 16384);
    EXPECT_EQ(output[2 * 3699 + 1], 16384);
    EXPECT_EQ(output[2 * 3700], 0);
    EXPECT_EQ(output[2 * 3999 + 1], 0);
}

} // namespace
} // namespace audio
