// What a host hears of one file through libAudio.so: level, pitch, pause, stop,
// position and volume.

#include "audio/exports/tests/library_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace audio::testing {
namespace {

struct FormatCase {
    const char* name;
    ToneFormat format;
};

class FormatTest : public LibraryPlaybackTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, VolumeFiftyIsHeardAtHalfAmplitudeAndPitch) {
    const std::string path =
        toneFile(std::string("tone.") + GetParam().name, GetParam().format,
                 {.frequency = 440.0, .seconds = 0.6, .amplitude = kToneLevel});
    const std::size_t start = mark();
    m_player->SetVolume(50);
    m_player->Play(path.c_str());
    ASSERT_TRUE(m_player->IsPlaying());
    EXPECT_NEAR(m_player->GetLength(), 600.0, 30.0);
    runLoop(900);

    const Capture capture = recordedSince(start);
    const auto first = firstSoundFrame(capture, kSound);
    ASSERT_TRUE(first) << "nothing was heard";
    const std::size_t middle = *first + 100 * kFramesPerMs;
    const std::size_t span = 300 * kFramesPerMs;
    EXPECT_NEAR(peakLevel(capture, middle, span), kToneLevel / 2, 0.03);
    EXPECT_NEAR(zeroCrossingFrequency(capture, middle, span), 440.0, 5.0);
}

TEST_P(FormatTest, SetPositionLandsWithinTwentyMilliseconds) {
    const std::string path = toneFile(std::string("tone.") + GetParam().name, GetParam().format,
                                      {.seconds = 1.0, .amplitude = kToneLevel});
    m_player->Play(path.c_str());
    m_player->Pause();
    runLoop(200);
    m_player->SetPosition(800);
    EXPECT_NEAR(m_player->GetPosition(), 800.0, 20.0);
    const std::size_t start = mark();
    m_player->Resume();
    runLoop(700);

    // From the resumed position to the end of the file, whatever the encoder added.
    const Capture capture = recordedSince(start);
    const auto first = firstSoundFrame(capture, kSound);
    const auto last = lastSoundFrame(capture, kSound);
    ASSERT_TRUE(first && last) << "nothing was heard";
    EXPECT_NEAR(framesToMs(*last - *first), m_player->GetLength() - 800.0, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest,
                         ::testing::Values(FormatCase{"wav", ToneFormat::wav},
                                           FormatCase{"ogg", ToneFormat::ogg},
                                           FormatCase{"mp3", ToneFormat::mp3}),
                         [](const ::testing::TestParamInfo<FormatCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(LibraryPlaybackTest, PauseAndStopAreSilent) {
    const std::string path =
        toneFile("tone.wav", ToneFormat::wav, {.seconds = 3.0, .amplitude = kToneLevel});
    m_player->Play(path.c_str());
    runLoop(300);

    m_player->Pause();
    runLoop(150); // what was mixed before the pause drains
    std::size_t start = mark();
    runLoop(400);
    EXPECT_LT(peak(recordedSince(start)), kSilence) << "sound while paused";
    EXPECT_TRUE(m_player->IsPlaying());

    start = mark();
    m_player->Resume();
    runLoop(400);
    EXPECT_NEAR(peak(recordedSince(start)), kToneLevel / 2, 0.03) << "resumed";

    m_player->Stop();
    runLoop(150);
    start = mark();
    runLoop(400);
    EXPECT_LT(peak(recordedSince(start)), kSilence) << "sound after stop";
    EXPECT_FALSE(m_player->IsPlaying());
}

struct VolumeCase {
    std::int32_t percent;
    double level; // of a tone at kToneLevel
};

class VolumeTest : public LibraryPlaybackTest, public ::testing::WithParamInterface<VolumeCase> {};

// Regression: the volume went to the engine unclamped, so 1000 percent played ten times
// louder (clipped to a square wave) and a negative volume inverted the signal. And a
// channel started before its volume was set began with a burst at full level, also at
// volume 0 (heard in about one run in ten under ThreadSanitizer).
TEST_P(VolumeTest, StaysWithinFullLevel) {
    const std::string path =
        toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.5, .amplitude = kToneLevel});
    m_player->SetVolume(GetParam().percent);
    const std::size_t start = mark();
    m_player->Play(path.c_str());
    runLoop(800);
    EXPECT_EQ(m_player->GetVolume(), GetParam().percent);
    EXPECT_NEAR(peak(recordedSince(start)), GetParam().level, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Percents, VolumeTest,
                         ::testing::Values(VolumeCase{100, kToneLevel},
                                           VolumeCase{1000, kToneLevel}, VolumeCase{-50, 0.0},
                                           VolumeCase{0, 0.0}));

} // namespace
} // namespace audio::testing
