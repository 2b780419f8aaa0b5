// What a host hears through libAudio.so: SDL's disk driver records the engine's output
// into a scratch file, and the tests look at the stretch recorded since they acted.
//
// The library keeps one engine for the life of the process, opened at the first
// CreateAudioPlay; so the driver is chosen once, before any test, and every test reads
// only what was recorded after its own mark. The recording runs at real-time pace, as
// a sound card would take it, so the 1 s pump of the library moves play lists on as it
// would in a host.

#include "audio/include/audio_play.h"
#include "audio/testing/capture_analysis.h"
#include "audio/testing/tone_file.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

namespace {

using audio::testing::Capture;
using audio::testing::framesToMs;
using audio::testing::ToneFormat;

// A sample counts as sound above this level, as silence below kSilence. The tones are
// written at 0.8 of full scale.
constexpr double kSound = 0.02;
constexpr double kSilence = 0.002;
constexpr double kToneLevel = 0.8;
constexpr std::size_t kFramesPerMs = 44100 / 1000;

// The recording every test of the process shares, set up before the first player.
class DiskOutput : public ::testing::Environment {
public:
    void SetUp() override {
        m_scratch = std::make_unique<platform::testing::ScratchDirectory>();
        m_driver =
            std::make_unique<platform::testing::ScopedEnvironment>("SDL_AUDIODRIVER", "disk");
        m_file = std::make_unique<platform::testing::ScopedEnvironment>("SDL_DISKAUDIOFILE",
                                                                        capturePath());
    }
    // The engine may still write until the application ends; the open file outlives
    // its folder harmlessly.
    void TearDown() override {
        m_file.reset();
        m_driver.reset();
        m_scratch.reset();
    }

    static std::string capturePath() {
        return (s_instance->m_scratch->path() / "output.raw").string();
    }

    static DiskOutput* s_instance;

private:
    std::unique_ptr<platform::testing::ScratchDirectory> m_scratch;
    std::unique_ptr<platform::testing::ScopedEnvironment> m_driver;
    std::unique_ptr<platform::testing::ScopedEnvironment> m_file;
};

DiskOutput* DiskOutput::s_instance =
    static_cast<DiskOutput*>(::testing::AddGlobalTestEnvironment(new DiskOutput));

class LibraryPlaybackTest : public ::testing::Test {
protected:
    ~LibraryPlaybackTest() override { DeleteAudioPlay(&m_player); }

    std::string toneFile(const std::string& name, ToneFormat format,
                         const audio::testing::Tone& tone) {
        const std::string path = (m_scratch.path() / name).string();
        audio::testing::writeToneFile(path, format, tone);
        return path;
    }

    // Where the recording stands now, in frames.
    static std::size_t mark() { return audio::testing::captureFrames(recorded()); }
    // What was recorded from frame `from` on.
    static Capture recordedSince(std::size_t from) {
        Capture all = recorded();
        const std::size_t skipped = std::min(all.size(), from * 2);
        return Capture(all.begin() + static_cast<std::ptrdiff_t>(skipped), all.end());
    }
    static Capture recorded() { return audio::testing::readDiskCapture(DiskOutput::capturePath()); }
    // Lets the host's event loop run, which pumps the engine once a second.
    static void runLoop(int milliseconds) { QTest::qWait(milliseconds); }
    static double peak(const Capture& capture) {
        return audio::testing::peakLevel(capture, 0, audio::testing::captureFrames(capture));
    }

    platform::testing::ScratchDirectory m_scratch;
    IAudioPlay* m_player = CreateAudioPlay();
};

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
    const auto first = audio::testing::firstSoundFrame(capture, kSound);
    ASSERT_TRUE(first) << "nothing was heard";
    const std::size_t middle = *first + 100 * kFramesPerMs;
    const std::size_t span = 300 * kFramesPerMs;
    EXPECT_NEAR(audio::testing::peakLevel(capture, middle, span), kToneLevel / 2, 0.03);
    EXPECT_NEAR(audio::testing::zeroCrossingFrequency(capture, middle, span), 440.0, 5.0);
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
    const auto first = audio::testing::firstSoundFrame(capture, kSound);
    const auto last = audio::testing::lastSoundFrame(capture, kSound);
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

TEST_F(LibraryPlaybackTest, APlayListMovesOnByItselfAtEachTrackEnd) {
    struct Track {
        double frequency;
        double seconds;
    };
    const Track tracks[] = {{330.0, 0.4}, {550.0, 0.5}, {770.0, 0.6}};
    for (const Track& track : tracks) {
        const std::string name = std::to_string(static_cast<int>(track.frequency)) + ".wav";
        m_player->AddFile(
            toneFile(
                name, ToneFormat::wav,
                {.frequency = track.frequency, .seconds = track.seconds, .amplitude = kToneLevel})
                .c_str());
    }
    const std::size_t start = mark();
    m_player->PlayList();
    ASSERT_TRUE(m_player->IsPlaying());
    // Three tracks, each followed by up to a second until the pump notices its end.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_player->IsPlaying(); }, 10000))
        << "the list never ended";
    runLoop(100);

    const Capture capture = recordedSince(start);
    std::size_t searchFrom = 0;
    std::size_t previousEnd = 0;
    for (const Track& track : tracks) {
        const auto first = audio::testing::firstSoundFrame(capture, kSound, searchFrom);
        ASSERT_TRUE(first) << track.frequency << " Hz was not heard";
        const auto length = static_cast<std::size_t>(track.seconds * 1000) * kFramesPerMs;
        EXPECT_NEAR(
            audio::testing::zeroCrossingFrequency(capture, *first + 50 * kFramesPerMs, length / 2),
            track.frequency, 5.0);
        if (previousEnd != 0) {
            // The pump runs once a second: the next track starts within about that.
            EXPECT_LT(framesToMs(*first - previousEnd), 1500.0)
                << "before " << track.frequency << " Hz";
        }
        previousEnd = *first + length;
        searchFrom = previousEnd + 20 * kFramesPerMs;
    }
    EXPECT_FALSE(audio::testing::firstSoundFrame(capture, kSound, searchFrom)) << "a fourth track";
}

} // namespace
