#include "audio/engine/decoding/decoder.h"

#include "audio/engine/decoding/tests/sound_samples.h"
#include "audio/engine/output_format.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace audio {
namespace {

using testing::SignalFile;

constexpr double kSeconds = 2.0;
// Frames read after a seek before measuring: SDL's resampler starts from silence, so
// its first frames are a blend of the silence and the file.
constexpr std::size_t kSettleFrames = 64;

struct SeekCase {
    const char* name;
    const char* extension;
    int (*format)();
    int rate;
    double toleranceMs; // how far from the asked position a seek may land
};

// A line from -0.9 to 0.9 over the file: its value is its position.
double ramp(double seconds) {
    return -0.9 + 1.8 * seconds / kSeconds;
}

// A 20 Hz tone whose level rises from 0.1 to 0.9: lossy codecs keep it, and the phase
// tells the position within a period (50 ms) while the level tells the period.
constexpr double kToneHz = 20.0;
double risingTone(double seconds) {
    return (0.1 + 0.8 * seconds / kSeconds) * std::sin(2.0 * std::numbers::pi * kToneHz * seconds);
}

// Where frames (decoded from just after a seek) sit in the ramp, in ms. A line fitted
// through them gives the position whatever the level: SDL's resampler changes the
// level of a slow signal by a few tenths of a percent.
double rampPosition(const std::vector<float>& frames) {
    const std::size_t count = frames.size() / kFrameSamples - kSettleFrames;
    double sumX = 0.0;
    double sumY = 0.0;
    double sumXX = 0.0;
    double sumXY = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = double(i);
        const double y = frames[(i + kSettleFrames) * kFrameSamples];
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    const double slope = (count * sumXY - sumX * sumY) / (count * sumXX - sumX * sumX);
    const double start = (sumY - slope * sumX) / count - slope * double(kSettleFrames);
    // The ramp rises 1.8 over the file; the fitted slope is per output frame.
    const double level = slope * kSeconds * kOutputRate / 1.8;
    return (start / level + 0.9) / 1.8 * kSeconds * 1000.0;
}

// Where frames sit in the rising tone, in ms: the offset from `asked` within half a
// period either side whose stretch of the tone matches them best.
double tonePosition(const std::vector<float>& frames, double askedMs) {
    const std::size_t count = frames.size() / kFrameSamples - kSettleFrames;
    const int reach = static_cast<int>(0.5 / kToneHz * kOutputRate);
    double bestError = INFINITY;
    int bestOffset = 0;
    for (int offset = -reach; offset <= reach; ++offset) {
        double error = 0.0;
        for (std::size_t i = 0; i < count; i += 4) {
            const double seconds =
                askedMs / 1000.0 + double(offset + int(i + kSettleFrames)) / kOutputRate;
            const double difference =
                frames[(i + kSettleFrames) * kFrameSamples] - risingTone(seconds);
            error += difference * difference;
        }
        if (error < bestError) {
            bestError = error;
            bestOffset = offset;
        }
    }
    return askedMs + bestOffset * 1000.0 / kOutputRate;
}

class DecoderSeekTest : public ::testing::TestWithParam<SeekCase> {
protected:
    void SetUp() override {
        const SeekCase& param = GetParam();
        m_exact = param.toleranceMs < 1.0;
        m_path = (m_scratch.path() / "signal").string() + param.extension;
        SignalFile file;
        file.format = param.format();
        file.rate = param.rate;
        file.channels = 2;
        file.seconds = kSeconds;
        testing::writeSignalFile(m_path, file, m_exact ? ramp : risingTone);
        ASSERT_EQ(Decoder::open(m_path, m_decoder), EngineResult::ok);
    }

    // Where a read just after seeking to askedMs starts, in ms.
    double landing(std::uint32_t askedMs) {
        EXPECT_EQ(m_decoder->seek(askedMs), EngineResult::ok);
        std::vector<float> frames((kSettleFrames + 4410) * kFrameSamples);
        const std::size_t got = m_decoder->read(frames.data(), frames.size() / kFrameSamples);
        EXPECT_EQ(got, frames.size() / kFrameSamples) << "at " << askedMs << " ms";
        return m_exact ? rampPosition(frames) : tonePosition(frames, askedMs);
    }

    platform::testing::ScratchDirectory m_scratch;
    std::string m_path;
    bool m_exact = false;
    std::unique_ptr<Decoder> m_decoder;
};

// Forwards and backwards, after reads, so frames of an earlier place would show.
TEST_P(DecoderSeekTest, LandsWithinTolerance) {
    for (const std::uint32_t asked : {1000u, 300u, 1500u, 0u, 7u, 1850u, 999u}) {
        EXPECT_NEAR(landing(asked), double(asked), GetParam().toleranceMs) << "at " << asked;
    }
}

TEST_P(DecoderSeekTest, ReadsTheRestAfterASeek) {
    ASSERT_EQ(m_decoder->seek(1500), EngineResult::ok);
    const std::size_t frames = testing::readAll(*m_decoder).size() / kFrameSamples;
    const double expected = (kSeconds - 1.5) * kOutputRate;
    EXPECT_NEAR(double(frames), expected, GetParam().toleranceMs * kOutputRate / 1000.0 + 2.0);
}

TEST_P(DecoderSeekTest, PastTheEndReadsAsTheEndUntilASeekBack) {
    float frame[kFrameSamples];
    for (const std::uint32_t asked : {2000u, 2001u, 60000u, UINT32_MAX}) {
        EXPECT_EQ(m_decoder->seek(asked), EngineResult::ok) << asked;
        EXPECT_EQ(m_decoder->read(frame, 1), 0u) << asked;
    }
    ASSERT_EQ(m_decoder->seek(0), EngineResult::ok);
    EXPECT_NEAR(double(testing::readAll(*m_decoder).size() / kFrameSamples), kSeconds * kOutputRate,
                GetParam().toleranceMs * kOutputRate / 1000.0 + 2.0);
}

// wav and flac land on the asked frame (give or take the few frames by which SDL's
// resampler blurs a slow ramp's level at 48000 Hz); mp3 does
// too thanks to the pre-roll (regression: 4,608 frames of it were too few at 22050 Hz,
// landing 25 ms or more early); Ogg Vorbis lands within ~11 ms.
const SeekCase kSeekCases[] = {
    {"wav_22050", ".wav", testing::wavFloatFormat, 22050, 0.25},
    {"wav_44100", ".wav", testing::wavFloatFormat, 44100, 0.25},
    {"wav_48000", ".wav", testing::wavFloatFormat, 48000, 0.25},
    {"flac_48000", ".flac", testing::flacFormat, 48000, 0.25},
    {"mp3_22050", ".mp3", testing::mp3Format, 22050, 1.0},
    {"mp3_44100", ".mp3", testing::mp3Format, 44100, 1.0},
    {"mp3_48000", ".mp3", testing::mp3Format, 48000, 1.0},
    {"ogg_22050", ".ogg", testing::oggFormat, 22050, 12.0},
    {"ogg_44100", ".ogg", testing::oggFormat, 44100, 12.0},
    {"ogg_48000", ".ogg", testing::oggFormat, 48000, 12.0},
};

INSTANTIATE_TEST_SUITE_P(decoder, DecoderSeekTest, ::testing::ValuesIn(kSeekCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace audio
