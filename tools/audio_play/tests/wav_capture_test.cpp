// The WAV file --wav writes, read back with libsndfile, and its scratch files: made
// beside OUT, handed to SDL's disk driver, and gone afterwards whatever happened.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"
#include "wav_capture.h"
#include "wav_file.h"
#include "wav_reading.h"

namespace {

namespace fs = std::filesystem;
using audio_play::kMaxWavDataBytes;
using audio_play::SaveOutcome;
using audio_play::WavCapture;
using audio_play_test::namesIn;
using audio_play_test::readWav;
using audio_play_test::WavRead;
using platform::testing::ScopedEnvironment;
using ::testing::HasSubstr;

// Checks wavDataBytes and WavCapture against what the file system and libsndfile show afterwards.
// The fixture gives each test its own scratch folder and sets the three SDL variables to known
// values, so a test can see whether begin() changed them. begin() must point SDL's disk driver at
// a raw file beside OUT. The tests write raw bytes into that file themselves in the driver's
// place. save() must then leave only OUT in the folder, and destroying an unsaved capture must
// remove the raw file.
std::string bytesOf(const std::vector<std::int16_t>& samples) {
    return std::string(reinterpret_cast<const char*>(samples.data()),
                       samples.size() * sizeof(std::int16_t));
}

// Frames are 4 bytes here: 3 captured bytes keep 0, and 4 * 44100 + 2 drops the trailing 2 bytes
// of half a frame.
TEST(WavDataBytesTest, WholeFramesUpToWhatAWavFileHolds) {
    struct Case {
        std::uint64_t captured;
        std::uint32_t kept;
    };
    // 2 to the power 33 is beyond any 32-bit data size, so the count is clamped to
    // kMaxWavDataBytes.
    const std::array<Case, 6> cases{{{0, 0},
                                     {3, 0},
                                     {4, 4},
                                     {4 * 44100 + 2, 4 * 44100},
                                     {kMaxWavDataBytes, kMaxWavDataBytes},
                                     {std::uint64_t{1} << 33, kMaxWavDataBytes}}};
    for (const Case& c : cases) {
        EXPECT_EQ(audio_play::wavDataBytes(c.captured), c.kept) << c.captured;
    }
    // The cap must itself be whole frames, and the cap plus 36 must still fit the 32-bit size
    // field of the RIFF header.
    EXPECT_EQ(kMaxWavDataBytes % audio_play::kWavFrameBytes, 0u);
    EXPECT_LE(std::uint64_t{kMaxWavDataBytes} + 36, 0xFFFFFFFFu);
}

// Each test gets its own SDL variables, put back afterwards.
class WavCaptureTest : public ::testing::Test {
protected:
    platform::testing::ScratchDirectory m_scratch;
    const fs::path m_out = m_scratch.path() / "out.wav";
    // Each start value differs from what begin() sets, so the tests can tell whether it replaced,
    // kept or removed each variable.
    ScopedEnvironment m_driver{"SDL_AUDIODRIVER", "alsa"};
    ScopedEnvironment m_file{"SDL_DISKAUDIOFILE", "elsewhere.raw"};
    ScopedEnvironment m_delay{"SDL_DISKAUDIODELAY", "0"};
};

TEST_F(WavCaptureTest, PointsTheDiskDriverAtAScratchFileBesideOut) {
    std::string problem;
    const auto capture = WavCapture::begin(m_out.string(), &problem);
    ASSERT_NE(capture, nullptr) << problem;
    EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "disk");
    const fs::path raw = std::getenv("SDL_DISKAUDIOFILE");
    EXPECT_EQ(raw.parent_path(), m_scratch.path());
    EXPECT_THAT(raw.filename().string(), ::testing::StartsWith("out.wav.raw-"));
    // begin() creates the raw file at once, so it exists before any audio is written.
    EXPECT_TRUE(fs::exists(raw));
    // Real-time pacing: a driver running ahead would fill the waits between tracks.
    EXPECT_EQ(std::getenv("SDL_DISKAUDIODELAY"), nullptr);
}

TEST_F(WavCaptureTest, WritesTheCapturedSamplesAsA16BitStereoWav) {
    std::string problem;
    auto capture = WavCapture::begin(m_out.string(), &problem);
    ASSERT_NE(capture, nullptr) << problem;
    // The extremes of int16 check that samples survive without clipping or sign loss; 8 samples
    // make 4 stereo frames.
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 1234, 300, -300};
    // A capture cut in the middle of a frame keeps its whole frames.
    platform::testing::writeFile(std::getenv("SDL_DISKAUDIOFILE"), bytesOf(samples) + "xy");

    const audio_play::SaveResult saved = capture->save();

    EXPECT_EQ(saved.outcome, SaveOutcome::Saved) << saved.problem;
    const WavRead wav = readWav(m_out);
    ASSERT_TRUE(wav.opened);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wav.info.channels, 2);
    EXPECT_EQ(wav.info.samplerate, 44100);
    EXPECT_EQ(wav.samples, samples);
    // The raw scratch file is gone after saving; only OUT remains.
    EXPECT_THAT(namesIn(m_scratch.path()), ::testing::ElementsAre("out.wav"));
}

TEST_F(WavCaptureTest, AnEmptyCaptureIsAnEmptyWav) {
    std::string problem;
    auto capture = WavCapture::begin(m_out.string(), &problem);
    ASSERT_NE(capture, nullptr) << problem;
    EXPECT_EQ(capture->save().outcome, SaveOutcome::Saved);
    const WavRead wav = readWav(m_out);
    ASSERT_TRUE(wav.opened);
    // Nothing was written to the raw file, so the WAV holds no frames but still opens.
    EXPECT_EQ(wav.info.frames, 0);
    EXPECT_THAT(namesIn(m_scratch.path()), ::testing::ElementsAre("out.wav"));
}

TEST_F(WavCaptureTest, RefusesOutWhereNothingCanBeWritten) {
    fs::create_directory(m_scratch.path() / "folder");
    struct Case {
        fs::path out;
        std::string problem;
    };
    const std::array<Case, 2> cases{{
        {m_scratch.path() / "folder", "is a folder"},
        {m_scratch.path() / "missing" / "out.wav", "No such file or directory"},
    }};
    for (const Case& c : cases) {
        std::string problem;
        // Each refusal must name the path and the reason in problem and return no capture.
        EXPECT_EQ(WavCapture::begin(c.out.string(), &problem), nullptr) << c.out;
        EXPECT_THAT(problem, HasSubstr(c.out.string()));
        EXPECT_THAT(problem, HasSubstr(c.problem));
    }
    // A refused begin() leaves no raw file behind.
    EXPECT_THAT(namesIn(m_scratch.path()), ::testing::ElementsAre("folder"));
    // A refused begin() does not switch SDL to the disk driver.
    EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "alsa");
}

TEST_F(WavCaptureTest, AFailedSaveLeavesNoScratchFileAndOutAsItWas) {
    std::string problem;
    auto capture = WavCapture::begin(m_out.string(), &problem);
    ASSERT_NE(capture, nullptr) << problem;
    // 4 bytes, one frame, so the save fails on OUT and not on the capture.
    platform::testing::writeFile(std::getenv("SDL_DISKAUDIOFILE"), "abcd");
    // OUT became a folder with a file in it while the list played.
    platform::testing::writeFile(m_out / "kept.txt", "kept");

    const audio_play::SaveResult saved = capture->save();

    EXPECT_EQ(saved.outcome, SaveOutcome::Failed);
    EXPECT_THAT(saved.problem, HasSubstr("cannot write '" + m_out.string() + "'"));
    EXPECT_THAT(namesIn(m_scratch.path()), ::testing::ElementsAre("out.wav"));
    // The failed save neither removes nor replaces what was already at OUT.
    EXPECT_EQ(platform::testing::readFile(m_out / "kept.txt"), "kept");
}

TEST_F(WavCaptureTest, AnUnsavedCaptureTakesItsScratchFileAlong) {
    {
        std::string problem;
        const auto capture = WavCapture::begin(m_out.string(), &problem);
        ASSERT_NE(capture, nullptr) << problem;
        ASSERT_EQ(namesIn(m_scratch.path()).size(), 1u);
    }
    // Leaving the block destroys the capture, and with it goes the only file in the folder.
    EXPECT_TRUE(namesIn(m_scratch.path()).empty());
}

} // namespace
