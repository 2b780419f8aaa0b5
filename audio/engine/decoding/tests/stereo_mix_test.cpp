#include "audio/engine/decoding/stereo_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace audio {
namespace {

struct MixCase {
    const char* name;
    int channels;
    ChannelOrder order;
    int channel; // the one channel that sounds, at 1.0
    float left;  // what each side then gets
    float right;
};

class StereoMixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(StereoMixTest, OneChannelGoesToItsSides) {
    const MixCase& param = GetParam();
    std::vector<float> frame(static_cast<std::size_t>(param.channels), 0.0f);
    frame[static_cast<std::size_t>(param.channel)] = 1.0f;
    float stereo[2] = {-9.0f, -9.0f};
    StereoMix(param.channels, param.order).mix(frame.data(), 1, stereo);
    EXPECT_NEAR(stereo[0], param.left, 1e-4);
    EXPECT_NEAR(stereo[1], param.right, 1e-4);
}

// Per side of 5.1: front 1, centre 0.707, surround 0.707, so each weight over 2.414;
// 7.1 and 6.1 add a side or back channel of 0.707: over 3.121.
constexpr float kFront51 = 1.0f / 2.4142136f;
constexpr float kOther51 = 0.70710678f / 2.4142136f;

const MixCase kMixCases[] = {
    {"mono", 1, ChannelOrder::wave, 0, 1.0f, 1.0f},
    {"stereo_left", 2, ChannelOrder::wave, 0, 1.0f, 0.0f},
    {"stereo_right", 2, ChannelOrder::wave, 1, 0.0f, 1.0f},
    {"wave_3_centre", 3, ChannelOrder::wave, 2, 0.70710678f / 1.70710678f,
     0.70710678f / 1.70710678f},
    {"wave_4_back_right", 4, ChannelOrder::wave, 3, 0.0f, 0.70710678f / 1.70710678f},
    {"wave_51_left", 6, ChannelOrder::wave, 0, kFront51, 0.0f},
    {"wave_51_centre", 6, ChannelOrder::wave, 2, kOther51, kOther51},
    {"wave_51_lfe_left_out", 6, ChannelOrder::wave, 3, 0.0f, 0.0f},
    {"wave_51_right_surround", 6, ChannelOrder::wave, 5, 0.0f, kOther51},
    {"vorbis_51_centre", 6, ChannelOrder::vorbis, 1, kOther51, kOther51},
    {"vorbis_51_right", 6, ChannelOrder::vorbis, 2, 0.0f, kFront51},
    {"vorbis_51_lfe_left_out", 6, ChannelOrder::vorbis, 5, 0.0f, 0.0f},
    {"wave_71_right_side", 8, ChannelOrder::wave, 7, 0.0f, 0.70710678f / 3.1213203f},
    {"vorbis_71_left_side", 8, ChannelOrder::vorbis, 3, 0.70710678f / 3.1213203f, 0.0f},
    {"wave_7_back_centre", 7, ChannelOrder::wave, 4, 0.70710678f / 3.1213203f,
     0.70710678f / 3.1213203f},
};

INSTANTIATE_TEST_SUITE_P(decoder, StereoMixTest, ::testing::ValuesIn(kMixCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct MapCase {
    const char* name;
    std::vector<Speaker> speakers;
    int channel; // the one channel that sounds, at 1.0
    float left;
    float right;
};

class StereoMixMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(StereoMixMapTest, NamedSpeakersDecideTheSides) {
    const MapCase& param = GetParam();
    std::vector<float> frame(param.speakers.size(), 0.0f);
    frame[static_cast<std::size_t>(param.channel)] = 1.0f;
    float stereo[2] = {-9.0f, -9.0f};
    StereoMix(param.speakers).mix(frame.data(), 1, stereo);
    EXPECT_NEAR(stereo[0], param.left, 1e-4);
    EXPECT_NEAR(stereo[1], param.right, 1e-4);
}

constexpr float kOneOf3 = 1.0f / 1.70710678f; // front of L, R, C
constexpr float kCentreOf3 = 0.70710678f / 1.70710678f;

const MapCase kMapCases[] = {
    {"front_three_and_lfe_centre",
     {Speaker::left, Speaker::right, Speaker::centre, Speaker::lfe},
     2,
     kCentreOf3,
     kCentreOf3},
    {"front_three_and_lfe_right",
     {Speaker::left, Speaker::right, Speaker::centre, Speaker::lfe},
     1,
     0.0f,
     kOneOf3},
    // A side no channel feeds takes the other's mix.
    {"left_side_only", {Speaker::left, Speaker::lfe, Speaker::leftSurround}, 0, kOneOf3, kOneOf3},
    // Nothing to mix from: the count's usual WAVE layout (L R C).
    {"only_lfe_falls_back", {Speaker::lfe, Speaker::lfe, Speaker::lfe}, 0, kOneOf3, 0.0f},
    {"ambisonic_omni_part",
     {Speaker::centre, Speaker::none, Speaker::none, Speaker::none},
     0,
     1.0f,
     1.0f},
    {"ambisonic_direction_left_out",
     {Speaker::centre, Speaker::none, Speaker::none, Speaker::none},
     1,
     0.0f,
     0.0f},
};

INSTANTIATE_TEST_SUITE_P(decoder, StereoMixMapTest, ::testing::ValuesIn(kMapCases),
                         [](const auto& test) { return std::string(test.param.name); });

class StereoMixOrderTest : public ::testing::TestWithParam<ChannelOrder> {};

// Every channel count keeps a sound alike on all channels at its level (the LFE is
// left out of the sum, and so out of the scale).
TEST_P(StereoMixOrderTest, SameSoundOnEveryChannelKeepsItsLevel) {
    for (int channels = 1; channels <= kMostChannels; ++channels) {
        const std::vector<float> frame(static_cast<std::size_t>(channels), 0.5f);
        float stereo[2] = {};
        StereoMix(channels, GetParam()).mix(frame.data(), 1, stereo);
        EXPECT_NEAR(stereo[0], 0.5f, 1e-5) << channels << " channels";
        EXPECT_NEAR(stereo[1], 0.5f, 1e-5) << channels << " channels";
    }
}

// A float file may hold any bits: nothing past full scale or not a number comes out.
TEST_P(StereoMixOrderTest, ClipsLoudSamplesAndSilencesNonNumbers) {
    const float input[] = {3.0f,
                           -7.0f,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           0.25f,
                           -1e30f};
    const float expected[] = {1.0f, -1.0f, 0.0f, 0.0f, 0.25f, -1.0f};
    float stereo[12] = {};
    StereoMix(1, GetParam()).mix(input, 6, stereo);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(stereo[i], expected[i / 2]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(decoder, StereoMixOrderTest,
                         ::testing::Values(ChannelOrder::wave, ChannelOrder::vorbis),
                         [](const auto& test) {
                             return std::string(test.param == ChannelOrder::wave ? "wave"
                                                                                 : "vorbis");
                         });

} // namespace
} // namespace audio
