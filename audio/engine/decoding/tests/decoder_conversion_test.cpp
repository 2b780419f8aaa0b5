/*
 * Writes a 1 kHz tone at half scale in each format, rate and channel count, and checks that the
 * decoder's output keeps that tone's length, pitch and level on both stereo sides. Each case
 * checks the promised length in milliseconds and frames, then the frames actually read, then the
 * frequency and peak on each side, and finally that a read past the end returns nothing. The cases
 * are generated as a cross product.
 */
#include "audio/engine/decoding/decoder.h"

#include "audio/engine/decoding/tests/sound_samples.h"
#include "audio/engine/output_format.h"
#include "audio/testing/tone_file.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace audio {
namespace {

using testing::measure;
using testing::Measure;
using testing::readAll;
using testing::Tone;
using testing::toneExtension;
using testing::ToneFormat;

struct ConversionCase {
    ToneFormat format;
    int rate;
    int channels;
};

class DecoderConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// The tone's length, pitch and level come through any rate and channel count.
TEST_P(DecoderConversionTest, ToneKeepsLengthPitchAndLevel) {
    const ConversionCase& param = GetParam();
    platform::testing::ScratchDirectory scratch;
    const std::string path = (scratch.path() / "tone").string() + toneExtension(param.format);
    Tone tone;
    tone.frequency = 1000.0;
    // A frame and a half past 1.5 s at 48000 Hz, so that rate ends between two output
    // frames, and the length must round as the reading does.
    tone.seconds = 1.5 + 1.5 / 48000;
    tone.amplitude = 0.5;
    tone.rate = param.rate;
    tone.channels = param.channels;
    testing::writeToneFile(path, param.format, tone);

    std::unique_ptr<Decoder> decoder;
    ASSERT_EQ(Decoder::open(path, decoder), EngineResult::ok);
    // The reported length may be off by up to 2 ms from 1.5 s.
    EXPECT_NEAR(decoder->lengthMilliseconds(), 1500.0, 2.0);
    const double expectedFrames = 1.5 * kOutputRate;
    // The promised frame count is allowed 100 frames of slack, while the count actually read must
    // be within 2 frames.
    EXPECT_NEAR(double(decoder->lengthFrames()), expectedFrames, 100.0);

    const std::vector<float> frames = readAll(*decoder);
    const std::size_t frameCount = frames.size() / kFrameSamples;
    EXPECT_NEAR(double(frameCount), expectedFrames, 2.0);
    // Only for wav must the promised length equal the frames actually read.
    if (param.format == ToneFormat::wav) {
        EXPECT_EQ(frameCount, decoder->lengthFrames()) << "what its length promised";
    }
    // Stops the test before measuring if no more than a second's worth of output frames came back.
    ASSERT_GT(frameCount, std::size_t{kOutputRate});
    for (const std::size_t side : {0u, 1u}) {
        const Measure middle = measure(frames, side, kOutputRate / 4, kOutputRate);
        EXPECT_NEAR(middle.frequency, 1000.0, 2.0) << "side " << side;
        // Vorbis and MP3 overshoot a little: they keep the spectrum, not each sample.
        const double levelTolerance = param.format == ToneFormat::wav ? 0.005 : 0.05;
        EXPECT_NEAR(middle.peak, 0.5, levelTolerance) << "side " << side;
    }
    // A buffer for one stereo frame; once the decoder is exhausted it must read 0 frames.
    float after[kFrameSamples];
    EXPECT_EQ(decoder->read(after, 1), 0u) << "a read after the end";
}

// 3 formats × 3 rates × 3 channel counts make 27 cases, and dropping the three six-channel mp3
// cases leaves 24.
std::vector<ConversionCase> conversionCases() {
    std::vector<ConversionCase> cases;
    for (const ToneFormat format : {ToneFormat::wav, ToneFormat::mp3, ToneFormat::ogg}) {
        for (const int rate : {22050, 44100, 48000}) {
            for (const int channels : {1, 2, 6}) {
                if (format == ToneFormat::mp3 && channels > 2) {
                    continue; // mp3 holds at most two channels
                }
                cases.push_back({format, rate, channels});
            }
        }
    }
    return cases;
}

std::string conversionName(const ::testing::TestParamInfo<ConversionCase>& info) {
    // Drops the extension's first character, then appends the rate and channel count joined by
    // underscores.
    return std::string(toneExtension(info.param.format)).substr(1) + "_" +
           std::to_string(info.param.rate) + "_" + std::to_string(info.param.channels) + "ch";
}

INSTANTIATE_TEST_SUITE_P(decoder, DecoderConversionTest, ::testing::ValuesIn(conversionCases()),
                         conversionName);

} // namespace
} // namespace audio
