/*
 * Writes a 1 kHz tone of 1.5 s at half scale into WAV, MP3 and Ogg files at three sample rates and
 * one, two or six channels, opens each through Decoder, and checks that the decoded stereo output
 * keeps the tone's length, pitch and peak. readAll drains the decoder, and measure estimates one
 * side's frequency and peak from rising zero crossings. Each case writes into its own scratch
 * directory.
 */
#include "audio/engine/decoding/decoder.h"

#include "audio/engine/output_format.h"
#include "audio/testing/tone_file.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace audio {
namespace {

using testing::Tone;
using testing::ToneFormat;

// Returns the dotted extension that both the test's file path and conversionName's case names
// depend on.
const char* extensionOf(ToneFormat format) {
    switch (format) {
    case ToneFormat::wav:
        return ".wav";
    case ToneFormat::mp3:
        return ".mp3";
    case ToneFormat::ogg:
        return ".ogg";
    }
    return "";
}

// A non-ok result is recorded as a failure with its readable name and the path, but whatever open
// left in decoder is still returned, so callers must check it against null before use.
std::unique_ptr<Decoder> openOrFail(const std::string& path) {
    std::unique_ptr<Decoder> decoder;
    const EngineResult result = Decoder::open(path, decoder);
    EXPECT_EQ(result, EngineResult::ok) << engineResultName(result) << ": " << path;
    return decoder;
}

// Every frame to the end, read in chunks of an odd size so chunk edges fall anywhere.
std::vector<float> readAll(Decoder& decoder) {
    std::vector<float> frames;
    std::vector<float> chunk(1000 * kFrameSamples);
    for (;;) {
        const std::size_t got = decoder.read(chunk.data(), 1000);
        frames.insert(frames.end(), chunk.begin(),
                      chunk.begin() + static_cast<std::ptrdiff_t>(got * kFrameSamples));
        // A read that returns fewer frames than asked for is taken as the end. Only the frames it
        // returned are copied, so samples left in the chunk from an earlier read never reach the
        // result.
        if (got < 1000) {
            return frames;
        }
    }
}

struct Measure {
    double frequency = 0.0; // Hz, from rising zero crossings
    double peak = 0.0;      // largest absolute sample
};

// One side of stereo frames [first, first + count).
Measure measure(const std::vector<float>& frames, std::size_t side, std::size_t first,
                std::size_t count) {
    Measure result;
    std::size_t firstRise = 0;
    std::size_t lastRise = 0;
    int rises = 0;
    // The loop stops one frame early because each step compares a frame with the next. Nothing
    // clamps the window, so first + count must not pass the end of frames.
    for (std::size_t frame = first; frame + 1 < first + count; ++frame) {
        const float now = frames[frame * kFrameSamples + side];
        const float next = frames[(frame + 1) * kFrameSamples + side];
        result.peak = std::max(result.peak, double(std::fabs(now)));
        if (now < 0.0f && next >= 0.0f) {
            (rises == 0 ? firstRise : lastRise) = frame;
            ++rises;
        }
    }
    if (rises > 1) {
        // For example, 11 rises with 480 frames between the first and the last, at 48000 frames a
        // second, give 10 × 48000 / 480 = 1000 Hz. Fewer than two rises leave the frequency at 0.
        result.frequency = (rises - 1) * double(kOutputRate) / double(lastRise - firstRise);
    }
    return result;
}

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
    const std::string path = (scratch.path() / "tone").string() + extensionOf(param.format);
    Tone tone;
    tone.frequency = 1000.0;
    tone.seconds = 1.5;
    tone.amplitude = 0.5;
    tone.rate = param.rate;
    tone.channels = param.channels;
    testing::writeToneFile(path, param.format, tone);

    const auto decoder = openOrFail(path);
    ASSERT_NE(decoder, nullptr);
    EXPECT_NEAR(decoder->lengthMilliseconds(), 1500.0, 2.0);
    const double expectedFrames = 1.5 * kOutputRate;
    // The reported frame count may differ from the decoded one by up to 100 frames, while the
    // frames actually read below must land within 2.
    EXPECT_NEAR(double(decoder->lengthFrames()), expectedFrames, 100.0);

    const std::vector<float> frames = readAll(*decoder);
    const std::size_t frameCount = frames.size() / kFrameSamples;
    EXPECT_NEAR(double(frameCount), expectedFrames, 2.0);
    // The window below reaches frame kOutputRate * 5 / 4, which lies inside the 1.5 s of output
    // only when more than kOutputRate frames were read.
    ASSERT_GT(frameCount, std::size_t{kOutputRate});
    for (const std::size_t side : {0u, 1u}) {
        // The window runs from 0.25 s to 1.25 s of the tone, so both ends are left out of the
        // measure.
        const Measure middle = measure(frames, side, kOutputRate / 4, kOutputRate);
        EXPECT_NEAR(middle.frequency, 1000.0, 2.0) << "side " << side;
        // Vorbis and MP3 overshoot a little: they keep the spectrum, not each sample.
        const double levelTolerance = param.format == ToneFormat::wav ? 0.005 : 0.05;
        EXPECT_NEAR(middle.peak, 0.5, levelTolerance) << "side " << side;
    }
    float after[kFrameSamples];
    // A drained decoder must return zero frames again rather than repeat or wrap.
    EXPECT_EQ(decoder->read(after, 1), 0u) << "a read after the end";
}

// Three formats × three rates × three channel counts, less the three six-channel MP3 cases, gives
// 24 cases.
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

// Gives names such as mp3_44100_2ch: substr(1) drops the extension's dot.
std::string conversionName(const ::testing::TestParamInfo<ConversionCase>& info) {
    return std::string(extensionOf(info.param.format)).substr(1) + "_" +
           std::to_string(info.param.rate) + "_" + std::to_string(info.param.channels) + "ch";
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderConversionTest, ::testing::ValuesIn(conversionCases()),
                         conversionName);

} // namespace
} // namespace audio
