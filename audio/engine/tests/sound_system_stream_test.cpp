// Streams and seeking, heard through SDL's disk driver at real-time pace (a stream is
// decoded ahead at the pace it plays).
#include "sound_system_fixture.h"

#include <vector>

namespace audio::testing {
namespace {

constexpr double kSound = 0.05;

struct PlayCase {
    const char* file;
    ToneFormat format;
    bool stream;
};

const PlayCase kPlayCases[] = {
    {"tone.wav", ToneFormat::wav, false}, {"tone.wav", ToneFormat::wav, true},
    {"tone.mp3", ToneFormat::mp3, true},  {"tone.ogg", ToneFormat::ogg, true},
    {"tone.mp3", ToneFormat::mp3, false},
};

class SoundSystemFormat : public SoundSystemTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(SoundSystemFormat, PlaysWholeAtItsPitch) {
    initEngine(Pace::realTime);
    const std::string path = toneFile(GetParam().file, GetParam().format, {.seconds = 0.6});
    SoundHandle sound = 0;
    ASSERT_EQ(GetParam().stream ? m_engine->createStream(path, sound)
                                : m_engine->createSound(path, sound),
              EngineResult::ok);
    std::uint32_t length = 0;
    ASSERT_EQ(m_engine->soundLength(sound, length), EngineResult::ok);
    EXPECT_NEAR(length, 600, 2);
    ChannelHandle channel = 0;
    ASSERT_EQ(m_engine->playSound(sound, false, channel), EngineResult::ok);
    ASSERT_TRUE(waitForEnd(channel));

    const Capture capture = closeAndCapture();
    const auto heard = soundSpan(capture, kSound);
    ASSERT_TRUE(heard);
    EXPECT_NEAR(framesToMs(heard->frames), 600.0, 15.0);
    EXPECT_NEAR(zeroCrossingFrequency(capture, heard->first, heard->frames), 440.0, 5.0);
    EXPECT_NEAR(peakLevel(capture, heard->first, heard->frames), 0.8, 0.08);
    // No gap: the feeder kept ahead of the device.
    EXPECT_LT(longestSilence(capture, kSound, heard->first, heard->frames), 10u);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundSystemFormat, ::testing::ValuesIn(kPlayCases));

class SoundSystemSeek : public SoundSystemTest, public ::testing::WithParamInterface<PlayCase> {};

// The tone ends with the file: after a seek to 700 ms of 1000, the capture holds
// 300 ms of it.
TEST_P(SoundSystemSeek, LandsWithin20Milliseconds) {
    initEngine(Pace::realTime);
    const ChannelHandle channel =
        play(toneFile(GetParam().file, GetParam().format), GetParam().stream, true);
    ASSERT_EQ(m_engine->setChannelPosition(channel, 700), EngineResult::ok);
    std::uint32_t position = 0;
    ASSERT_EQ(m_engine->channelPosition(channel, position), EngineResult::ok);
    EXPECT_EQ(position, 700u);
    ASSERT_EQ(m_engine->setChannelPaused(channel, false), EngineResult::ok);
    ASSERT_TRUE(waitForEnd(channel));

    const Capture capture = closeAndCapture();
    const auto heard = soundSpan(capture, kSound);
    ASSERT_TRUE(heard);
    EXPECT_NEAR(framesToMs(heard->frames), 300.0, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundSystemSeek, ::testing::ValuesIn(kPlayCases));

TEST_F(SoundSystemTest, AStreamSoughtWhilePlayingContinuesFromThere) {
    initEngine(Pace::realTime);
    const ChannelHandle channel =
        play(toneFile("tone.ogg", ToneFormat::ogg, {.seconds = 3.0}), true);
    ASSERT_TRUE(waitForPosition(channel, 100));
    ASSERT_EQ(m_engine->setChannelPosition(channel, 2700), EngineResult::ok);
    ASSERT_TRUE(waitForEnd(channel));

    const Capture capture = closeAndCapture();
    const auto heard = soundSpan(capture, kSound);
    ASSERT_TRUE(heard);
    // About 100 ms before the seek and 300 after it, far from the 3 s of the whole.
    EXPECT_LT(framesToMs(heard->frames), 1000.0);
}

// Many changes while the device and the feeder run flat out: for ThreadSanitizer to
// watch the three threads share the channels, and for the engine to stay consistent.
TEST_F(SoundSystemTest, RapidChangesWhileStreamsPlayKeepEveryChannelConsistent) {
    initEngine();
    SoundHandle sounds[2] = {};
    ASSERT_EQ(m_engine->createStream(toneFile("tone.ogg", ToneFormat::ogg), sounds[0]),
              EngineResult::ok);
    ASSERT_EQ(m_engine->createSound(toneFile("tone.wav", ToneFormat::wav), sounds[1]),
              EngineResult::ok);
    std::vector<ChannelHandle> playing;
    for (std::uint32_t round = 0; round < 200; ++round) {
        ChannelHandle channel = 0;
        ASSERT_EQ(m_engine->playSound(sounds[round % 2], round % 3 == 0, channel),
                  EngineResult::ok);
        playing.push_back(channel);
        EXPECT_EQ(m_engine->setChannelPosition(channel, round * 7 % 900), EngineResult::ok);
        EXPECT_EQ(m_engine->setChannelVolume(channel, 0.01f * static_cast<float>(round % 10)),
                  EngineResult::ok);
        EXPECT_EQ(m_engine->setChannelPaused(channel, round % 5 == 0), EngineResult::ok);
        if (playing.size() > 20) {
            // Stopped or already ended and reported: either way stale afterwards.
            m_engine->stopChannel(playing.front());
            EXPECT_EQ(m_engine->stopChannel(playing.front()), EngineResult::invalidHandle);
            playing.erase(playing.begin());
        }
        EXPECT_EQ(m_engine->update(), EngineResult::ok);
    }
    EXPECT_EQ(m_engine->releaseSound(sounds[0]), EngineResult::ok);
    EXPECT_EQ(m_engine->close(), EngineResult::ok);
}

} // namespace
} // namespace audio::testing
