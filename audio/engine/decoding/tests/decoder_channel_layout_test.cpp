#include "audio/engine/decoding/decoder.h"

#include "audio/engine/decoding/tests/sound_samples.h"
#include "audio/engine/output_format.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace audio {
namespace {

using namespace audio::testing;

constexpr double kAmplitude = 0.5;
constexpr double kFront = 1.0 / 1.70710678; // per side of L, R, C (with or without LFE)
constexpr double kCentre = 0.70710678 / 1.70710678;
constexpr double kCentre51 = 0.70710678 / 2.41421356; // per side of 5.1

struct LayoutCase {
    const char* name;
    const char* fileName;
    int format;
    int channels;
    std::vector<int> channelMap; // written into the file when not empty
    int soundingChannel;
    double left; // the level each side then gets, of the tone's
    double right;
};

class DecoderChannelLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// One channel of a file sounds; the decoder sends it to the sides its place names.
TEST_P(DecoderChannelLayoutTest, ChannelSoundsWhereItsPlaceSays) {
    const LayoutCase& param = GetParam();
    platform::testing::ScratchDirectory scratch;
    const std::string path = (scratch.path() / param.fileName).string();
    SignalFile file;
    file.format = param.format;
    file.channels = param.channels;
    file.channelMap = param.channelMap;
    file.soundingChannel = param.soundingChannel;
    writeSignalFile(path, file, [](double seconds) {
        return kAmplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * seconds);
    });

    std::unique_ptr<Decoder> decoder;
    ASSERT_EQ(Decoder::open(path, decoder), EngineResult::ok);
    const std::vector<float> frames = readAll(*decoder);
    const double tolerance = param.format == oggFormat() ? 0.03 : 0.005;
    EXPECT_NEAR(measure(frames, 0, 4410, 22050).peak, kAmplitude * param.left, tolerance);
    EXPECT_NEAR(measure(frames, 1, 4410, 22050).peak, kAmplitude * param.right, tolerance);
}

const LayoutCase kLayoutCases[] = {
    // Without a map four channels are quadraphonic: the third is back left.
    {"wav_4_unmapped_back_left",
     "quad.wav",
     SF_FORMAT_WAV | SF_FORMAT_PCM_16,
     4,
     {},
     2,
     0.70710678 / 1.70710678,
     0.0},
    {"wavex_4_mapped_centre",
     "mapped.wav",
     SF_FORMAT_WAVEX | SF_FORMAT_PCM_16,
     4,
     {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE},
     2,
     kCentre,
     kCentre},
    {"wavex_4_mapped_right",
     "mapped.wav",
     SF_FORMAT_WAVEX | SF_FORMAT_PCM_16,
     4,
     {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE},
     1,
     0.0,
     kFront},
    {"wav_6_centre", "six.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {}, 2, kCentre51, kCentre51},
    {"ogg_6_centre", "six.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 6, {}, 1, kCentre51, kCentre51},
    {"ogg_6_right", "six.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 6, {}, 2, 0.0, 1.0 / 2.41421356},
};

INSTANTIATE_TEST_SUITE_P(decoder, DecoderChannelLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace audio
