// What the engine plays, heard through SDL's disk driver.
#include "sound_system_fixture.h"

#include "platform/testing/wait_until.h"

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

namespace audio::testing {
namespace {

// A capture sample counts as sound above this level (the tones are at 0.8).
constexpr double kSound = 0.05;
constexpr std::size_t kFramesPerMs = 44100 / 1000;

TEST_F(SoundSystemTest, HalfVolumeIsHeardAtHalfAmplitudeAndPitch) {
    initEngine();
    const ChannelHandle channel =
        play(toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.5}), false, true);
    ASSERT_EQ(m_engine->setChannelVolume(channel, 0.5f), EngineResult::ok);
    ASSERT_EQ(m_engine->setChannelPaused(channel, false), EngineResult::ok);
    ASSERT_TRUE(waitForEnd(channel));

    const Capture capture = closeAndCapture();
    const auto heard = soundSpan(capture, kSound / 2);
    ASSERT_TRUE(heard);
    EXPECT_NEAR(framesToMs(heard->frames), 500.0, 5.0);
    EXPECT_NEAR(peakLevel(capture, heard->first, heard->frames), 0.4, 0.01);
    EXPECT_NEAR(zeroCrossingFrequency(capture, heard->first, heard->frames), 440.0, 3.0);
}

struct VolumeCase {
    float volume;
    double peak; // of a tone at 0.8
};

class SoundSystemVolume : public SoundSystemTest,
                          public ::testing::WithParamInterface<VolumeCase> {};

// Regression: an unclamped volume of 1000 multiplied the signal tenfold (clipping it
// to a square wave) and a negative one inverted it.
TEST_P(SoundSystemVolume, StaysWithinFullLevelOfOneChannel) {
    initEngine();
    const ChannelHandle channel =
        play(toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.2}), false, true);
    ASSERT_EQ(m_engine->setChannelVolume(channel, GetParam().volume), EngineResult::ok);
    ASSERT_EQ(m_engine->setChannelPaused(channel, false), EngineResult::ok);
    ASSERT_TRUE(waitForEnd(channel));

    const Capture capture = closeAndCapture();
    EXPECT_NEAR(peakLevel(capture, 0, captureFrames(capture)), GetParam().peak, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Volumes, SoundSystemVolume,
                         ::testing::Values(VolumeCase{1.0f, 0.8}, VolumeCase{1000.0f, 0.8},
                                           VolumeCase{-1.0f, 0.0}, VolumeCase{0.0f, 0.0}));

TEST_F(SoundSystemTest, APausedChannelIsSilentAndKeepsItsPlace) {
    initEngine(Pace::realTime);
    const ChannelHandle channel = play(toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.8}));
    ASSERT_TRUE(waitForPosition(channel, 200));
    ASSERT_EQ(m_engine->setChannelPaused(channel, true), EngineResult::ok);
    std::uint32_t pausedAt = 0;
    ASSERT_EQ(m_engine->channelPosition(channel, pausedAt), EngineResult::ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::uint32_t stillAt = 0;
    ASSERT_EQ(m_engine->channelPosition(channel, stillAt), EngineResult::ok);
    EXPECT_EQ(stillAt, pausedAt);
    ASSERT_EQ(m_engine->setChannelPaused(channel, false), EngineResult::ok);
    ASSERT_TRUE(waitForEnd(channel));

    const Capture capture = closeAndCapture();
    const auto heard = soundSpan(capture, kSound);
    ASSERT_TRUE(heard);
    // The pause shows as a gap in the tone, and every frame of it is still played.
    const std::size_t gap = longestSilence(capture, kSound, heard->first, heard->frames);
    EXPECT_GE(gap, 300 * kFramesPerMs);
    EXPECT_NEAR(framesToMs(heard->frames - gap), 800.0, 25.0);
}

TEST_F(SoundSystemTest, AStoppedChannelFallsSilentWithoutAnEndReport) {
    initEngine(Pace::realTime);
    const ChannelHandle channel = play(toneFile("tone.wav", ToneFormat::wav, {.seconds = 2.0}));
    int ends = 0;
    ASSERT_EQ(m_engine->setChannelEndCallback(channel, [&ends](ChannelHandle) { ++ends; }),
              EngineResult::ok);
    ASSERT_TRUE(waitForPosition(channel, 200));
    ASSERT_EQ(m_engine->stopChannel(channel), EngineResult::ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_engine->update(), EngineResult::ok);
    EXPECT_EQ(ends, 0);

    const Capture capture = closeAndCapture();
    const auto heard = soundSpan(capture, kSound);
    ASSERT_TRUE(heard);
    EXPECT_LT(framesToMs(heard->frames), 1500.0);
    // The device kept playing, silence, after the stop.
    EXPECT_GE(framesToMs(captureFrames(capture) - heard->end()), 150.0);
}

TEST_F(SoundSystemTest, AChannelThatPlaysToItsEndIsReportedOnceFromUpdate) {
    initEngine();
    const std::string path = toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.1});
    const ChannelHandle channel = play(path, false, true);
    bool insideUpdate = false;
    int ends = 0;
    int endsOutsideUpdate = 0;
    ChannelHandle reported = 0;
    ChannelHandle replayed = 0;
    SoundHandle second = 0;
    ASSERT_EQ(m_engine->createSound(path, second), EngineResult::ok);
    ASSERT_EQ(m_engine->setChannelEndCallback(
                  channel,
                  [&](ChannelHandle ended) {
                      ++ends;
                      endsOutsideUpdate += insideUpdate ? 0 : 1;
                      reported = ended;
                      // The engine may be called back from here.
                      EXPECT_EQ(m_engine->playSound(second, false, replayed), EngineResult::ok);
                  }),
              EngineResult::ok);
    ASSERT_EQ(m_engine->setChannelPaused(channel, false), EngineResult::ok);
    ASSERT_TRUE(platform::testing::waitUntil([&] {
        insideUpdate = true;
        m_engine->update();
        insideUpdate = false;
        return ends > 0;
    }));
    EXPECT_EQ(reported, channel);
    EXPECT_EQ(endsOutsideUpdate, 0);
    EXPECT_NE(replayed, 0u);
    EXPECT_NE(replayed, channel);
    // The reported channel is gone; the one played from its report plays on.
    EXPECT_EQ(m_engine->stopChannel(channel), EngineResult::invalidHandle);
    ASSERT_TRUE(waitForEnd(replayed));
    EXPECT_EQ(ends, 1);
}

// The host hears of an end from the mixing thread as soon as it happens, not at its
// next call of update(), which still delivers the report; a stopped channel, which has
// no report, is not announced either.
TEST_F(SoundSystemTest, TheEndOfAChannelIsAnnouncedAtOnceFromTheMixingThread) {
    std::atomic<int> notices = 0;
    std::atomic<std::thread::id> noticeThread;
    initEngine(Pace::realTime, {}, [&] {
        noticeThread = std::this_thread::get_id();
        ++notices;
    });
    const ChannelHandle stopped = play(toneFile("long.wav", ToneFormat::wav, {.seconds = 2.0}));
    ASSERT_EQ(m_engine->stopChannel(stopped), EngineResult::ok);
    const auto started = std::chrono::steady_clock::now();
    const ChannelHandle channel = play(toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.2}));
    int ends = 0;
    ASSERT_EQ(m_engine->setChannelEndCallback(channel, [&ends](ChannelHandle) { ++ends; }),
              EngineResult::ok);

    ASSERT_TRUE(platform::testing::waitUntil([&] { return notices > 0; }));
    const auto noticedAfter = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(ends, 0) << "reports wait for update()";
    EXPECT_NE(noticeThread.load(), std::this_thread::get_id());
    // At real-time pace: the tone's 200 ms and about a buffer, never a poll's second.
    EXPECT_GE(noticedAfter, std::chrono::milliseconds(150));
    EXPECT_LT(noticedAfter, std::chrono::milliseconds(600));
    EXPECT_EQ(m_engine->update(), EngineResult::ok);
    EXPECT_EQ(ends, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(notices, 1);
}

struct FallbackCase {
    const char* driver;      // SDL_AUDIODRIVER
    bool mayOpenADevice;     // on a machine with sound
    EngineResult withoutOne; // what init answers where no sound device opens
};

void PrintTo(const FallbackCase& row, std::ostream* out) {
    *out << row.driver;
}

class SoundSystemFallback : public ::testing::TestWithParam<FallbackCase> {};

// No device answers to ALSA on a machine without sound, and no driver to a name SDL
// does not know: the engine plays into SDL's dummy driver instead, and says so, for a
// host to tell its user that nothing will be heard. Asked for by name, the dummy driver
// is what the host wants: no news. Either way playing must work.
TEST_P(SoundSystemFallback, PlaysIntoTheSilentDriverWhenNoDeviceOpensAndSaysSo) {
    const FallbackCase& row = GetParam();
    platform::testing::ScratchDirectory scratch;
    platform::testing::ScopedEnvironment driver("SDL_AUDIODRIVER", row.driver);
    const std::string path = (scratch.path() / "tone.wav").string();
    writeToneFile(path, ToneFormat::wav, {.seconds = 0.1});
    SoundSystem engine;
    const EngineResult started = engine.init(32);
    if (row.mayOpenADevice && started == EngineResult::ok) {
        GTEST_LOG_(INFO) << row.driver << " opened a sound device here";
    } else {
        EXPECT_EQ(started, row.withoutOne) << engineResultName(started);
    }
    SoundHandle sound = 0;
    ChannelHandle channel = 0;
    ASSERT_EQ(engine.createSound(path, sound), EngineResult::ok);
    ASSERT_EQ(engine.playSound(sound, false, channel), EngineResult::ok);
    bool ended = false;
    ASSERT_EQ(engine.setChannelEndCallback(channel, [&ended](ChannelHandle) { ended = true; }),
              EngineResult::ok);
    EXPECT_TRUE(platform::testing::waitUntil([&] {
        engine.update();
        return ended;
    }));
    EXPECT_EQ(engine.close(), EngineResult::ok);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SoundSystemFallback,
                         ::testing::Values(FallbackCase{"alsa", true, EngineResult::silentOutput},
                                           FallbackCase{"no-such-driver", false,
                                                        EngineResult::silentOutput},
                                           FallbackCase{"dummy", false, EngineResult::ok}));

} // namespace
} // namespace audio::testing
