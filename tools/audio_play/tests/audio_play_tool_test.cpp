// audio-play run as the program it is, on tone files the tests write: what it prints,
// what it writes into --wav, and what it refuses.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/engine/output_format.h"
#include "audio/testing/capture_analysis.h"
#include "audio/testing/tone_file.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"
#include "platform/testing/wait_until.h"
#include "tool_process.h"
#include "wav_reading.h"

namespace {

namespace fs = std::filesystem;
using audio::testing::Tone;
using audio::testing::ToneFormat;
using audio_play_test::namesIn;
using audio_play_test::readWav;
using audio_play_test::WavRead;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using update_tool_test::linesOf;
using update_tool_test::ToolProcess;
using update_tool_test::ToolRun;

// Bounds a run of a few short tracks with a second's wait between them, on a loaded
// machine.
constexpr int kRunSeconds = 30;

// A stretch of sound in a capture, in frames.
struct Sound {
    std::size_t first = 0;
    std::size_t frames = 0;
};

constexpr double kLoud = 0.1; // of full scale

// The stretches where the left channel is louder than kLoud, joined over quiet spells
// shorter than 1 ms (a tone passes through zero in a few frames; the silence between
// two tracks is longer, unless a track ends right at the end of a device buffer).
std::vector<Sound> soundsIn(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kJoin = audio::kOutputRate / 1000;
    std::vector<Sound> sounds;
    const std::size_t frames = samples.size() / 2;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (std::abs(samples[2 * frame]) < kLoud * 32768) {
            continue;
        }
        if (!sounds.empty() && frame - (sounds.back().first + sounds.back().frames) < kJoin) {
            sounds.back().frames = frame + 1 - sounds.back().first;
        } else {
            sounds.push_back({frame, 1});
        }
    }
    return sounds;
}

// Standard error without the two lines SDL's disk driver prints as it opens (SDL 2.26
// logs them as critical, which no setting of the environment silences).
std::vector<std::string> errorLines(const std::string& text) {
    std::vector<std::string> lines = linesOf(text);
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("CRITICAL: "); });
    return lines;
}

double seconds(std::size_t frames) {
    return audio::testing::framesToMs(frames) / 1000;
}

// The pitch of a stretch of sound.
double frequencyOf(const std::vector<std::int16_t>& samples, const Sound& sound) {
    return audio::testing::zeroCrossingFrequency(samples, sound.first, sound.frames);
}

class AudioPlayToolTest : public ::testing::Test {
protected:
    // A tone of `length` seconds at `frequency`, written as `name` into the scratch
    // folder; its name.
    std::string tone(const std::string& name, ToneFormat format, double frequency,
                     double length = 0.4) const {
        Tone tone;
        tone.frequency = frequency;
        tone.seconds = length;
        audio::testing::writeToneFile((m_scratch.path() / name).string(), format, tone);
        return name;
    }

    ToolRun run(const std::vector<std::string>& args) const {
        ToolProcess process(AUDIO_PLAY, args, m_scratch.path());
        return process.wait(kRunSeconds);
    }

    platform::testing::ScratchDirectory m_scratch;
    // No run reaches a sound device, whatever the machine has.
    const platform::testing::ScopedEnvironment m_driver{"SDL_AUDIODRIVER", "dummy"};
    const fs::path m_wav = m_scratch.path() / "out.wav";
};

TEST_F(AudioPlayToolTest, PlaysAListInOrderIntoTheWavFile) {
    const std::vector<std::string> files{tone("a.wav", ToneFormat::wav, 440),
                                         tone("b.ogg", ToneFormat::ogg, 660),
                                         tone("c.mp3", ToneFormat::mp3, 880)};
    std::vector<std::string> args{"--volume", "100", "--wav", "out.wav"};
    args.insert(args.end(), files.begin(), files.end());
    const auto started = std::chrono::steady_clock::now();

    const ToolRun ran = run(args);

    // Three tracks of 0.4 s, one after the other, in real time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    ASSERT_EQ(ran.exitCode, 0) << ran.stderrText;
    EXPECT_THAT(errorLines(ran.stderrText), ::testing::IsEmpty());
    EXPECT_THAT(linesOf(ran.stdoutText, "track"),
                ElementsAre("track 1/3: a.wav", "track 2/3: b.ogg", "track 3/3: c.mp3"));
    EXPECT_THAT(linesOf(ran.stdoutText, "  "), ::testing::Contains("  0:00 / 0:00"));
    const WavRead wav = readWav(m_wav);
    ASSERT_TRUE(wav.opened);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wav.info.channels, 2);
    EXPECT_EQ(wav.info.samplerate, audio::kOutputRate);
    const std::vector<Sound> sounds = soundsIn(wav.samples);
    ASSERT_EQ(sounds.size(), 3u);
    const double frequencies[] = {440, 660, 880};
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_NEAR(frequencyOf(wav.samples, sounds[i]), frequencies[i], frequencies[i] * 0.03)
            << "track " << i + 1;
        EXPECT_NEAR(seconds(sounds[i].frames), 0.4, 0.05) << "track " << i + 1;
    }
    // Each track follows the one before at once (AudioPlayGapTest measures how soon);
    // an mp3 starts with its encoder's few silent frames.
    const std::size_t end = sounds.back().first + sounds.back().frames;
    EXPECT_LT(seconds(audio::testing::longestSilence(wav.samples, kLoud, sounds[0].first,
                                                     end - sounds[0].first)),
              0.1);
    EXPECT_THAT(namesIn(m_scratch.path()), ElementsAre("a.wav", "b.ogg", "c.mp3", "out.wav",
                                                       "tool-stderr.txt", "tool-stdout.txt"));
}

struct TrackPair {
    const char* name;
    ToneFormat first;
    ToneFormat second;
};

void PrintTo(const TrackPair& pair, std::ostream* out) {
    *out << pair.name;
}

class AudioPlayGapTest : public AudioPlayToolTest,
                         public ::testing::WithParamInterface<TrackPair> {};

// Regression: the list moved on only at the engine's next update, once a second, and
// left 620-810 ms of silence between two tracks. The second of two tones now follows
// the first as soon as it has ended: the recording's silence between them is under
// 50 ms, and both are whole.
TEST_P(AudioPlayGapTest, TheNextTrackStartsWithinFiftyMillisecondsOfTheEnd) {
    const TrackPair& pair = GetParam();
    const std::vector<std::string> files{
        tone(std::string("low") + audio::testing::toneExtension(pair.first), pair.first, 440, 0.5),
        tone(std::string("high") + audio::testing::toneExtension(pair.second), pair.second, 660,
             0.5)};

    const ToolRun ran = run({"--volume", "100", "--wav", "out.wav", files[0], files[1]});

    ASSERT_EQ(ran.exitCode, 0) << ran.stderrText;
    const WavRead wav = readWav(m_wav);
    const auto heard = audio::testing::soundSpan(wav.samples, kLoud);
    ASSERT_TRUE(heard);
    const std::size_t gap =
        audio::testing::longestSilence(wav.samples, kLoud, heard->first, heard->frames);
    std::printf("%s: %.1f ms of silence between the tracks\n", pair.name,
                audio::testing::framesToMs(gap));
    EXPECT_LT(audio::testing::framesToMs(gap), 50.0);
    EXPECT_NEAR(seconds(heard->frames - gap), 1.0, 0.03) << "a track was cut";
    const std::size_t tenth = audio::kOutputRate / 10;
    EXPECT_NEAR(audio::testing::zeroCrossingFrequency(wav.samples, heard->first, 3 * tenth), 440,
                440 * 0.03);
    EXPECT_NEAR(
        audio::testing::zeroCrossingFrequency(wav.samples, heard->end() - 3 * tenth, 3 * tenth),
        660, 660 * 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioPlayGapTest,
    ::testing::Values(TrackPair{"wav then wav", ToneFormat::wav, ToneFormat::wav},
                      TrackPair{"ogg then wav", ToneFormat::ogg, ToneFormat::wav},
                      TrackPair{"wav then ogg", ToneFormat::wav, ToneFormat::ogg}));

// Regression: a track over before the tool looked again was taken for the one before
// when both had the same length, and the list seemed to end a track early. Each of
// these ends long before the next regular look: only a look between the engine's
// update and the list moving on tells them apart.
TEST_F(AudioPlayToolTest, CountsTracksShorterThanALookEachOnce) {
    const std::vector<std::string> files{"a.wav", "b.wav", "c.wav", "d.wav"};
    for (const std::string& name : files) {
        tone(name, ToneFormat::wav, 440, 0.01);
    }

    const ToolRun ran = run(files);

    ASSERT_EQ(ran.exitCode, 0) << ran.stderrText;
    EXPECT_THAT(linesOf(ran.stdoutText, "track"),
                ElementsAre("track 1/4: a.wav", "track 2/4: b.wav", "track 3/4: c.wav",
                            "track 4/4: d.wav"));
}

// Without a sound device the library plays into SDL's silent driver: the list plays
// through as anywhere, and the user is told once that nothing is heard, with the
// engine's reason in a trace line.
TEST_F(AudioPlayToolTest, WithoutASoundDeviceSaysOnceThatNothingIsHeard) {
    const std::vector<std::string> files{tone("a.wav", ToneFormat::wav, 440, 0.2),
                                         tone("b.wav", ToneFormat::wav, 660, 0.2)};
    const platform::testing::ScopedEnvironment noDevice{"SDL_AUDIODRIVER", "no-such-driver"};

    const ToolRun ran = run(files);

    ASSERT_EQ(ran.exitCode, 0) << ran.stderrText;
    EXPECT_THAT(linesOf(ran.stdoutText, "track"),
                ElementsAre("track 1/2: a.wav", "track 2/2: b.wav"));
    EXPECT_THAT(errorLines(ran.stderrText),
                ElementsAre("SoundSystem_Init: 找不到声音设备，播放没有声音",
                            "audio: the sound engine started without sound: no sound device: "
                            "playing into SDL's silent driver"));
}

TEST_F(AudioPlayToolTest, PrintsThePositionAtEachWholeSecond) {
    tone("long.wav", ToneFormat::wav, 440, 2.5);

    const ToolRun ran = run({"long.wav"});

    ASSERT_EQ(ran.exitCode, 0) << ran.stderrText;
    EXPECT_THAT(linesOf(ran.stdoutText), ElementsAre("track 1/1: long.wav", "  0:00 / 0:02",
                                                     "  0:01 / 0:02", "  0:02 / 0:02"));
}

// The loudest sample of a capture, as a fraction of full scale: also a track's first
// frames, which once came out at full level before the player's volume reached them.
double peakOf(const WavRead& wav) {
    return audio::testing::peakLevel(wav.samples, 0, audio::testing::captureFrames(wav.samples));
}

TEST_F(AudioPlayToolTest, VolumeFiftyHalvesTheLevelAndIsTheDefault) {
    tone("a.wav", ToneFormat::wav, 440);
    struct Run {
        std::vector<std::string> volume;
        std::string out;
    };
    const std::vector<Run> runs{
        {{"--volume", "100"}, "full.wav"}, {{"--volume", "50"}, "half.wav"}, {{}, "default.wav"}};
    std::vector<double> peaks;
    for (const Run& r : runs) {
        std::vector<std::string> args = r.volume;
        args.insert(args.end(), {"--wav", r.out, "a.wav"});
        const ToolRun ran = run(args);
        ASSERT_EQ(ran.exitCode, 0) << r.out << ": " << ran.stderrText;
        peaks.push_back(peakOf(readWav(m_scratch.path() / r.out)));
    }
    EXPECT_NEAR(peaks[0], 0.8, 0.02); // the tone's own level
    EXPECT_NEAR(peaks[1] / peaks[0], 0.5, 0.02);
    EXPECT_NEAR(peaks[2], peaks[1], 0.01);
}

TEST_F(AudioPlayToolTest, AnUppercaseExtensionIsNotPlayedAndStopsTheList) {
    tone("a.wav", ToneFormat::wav, 440, 0.3);
    tone("LOUD.WAV", ToneFormat::wav, 660, 0.3);

    const ToolRun ran = run({"--volume", "100", "--wav", "out.wav", "a.wav", "LOUD.WAV"});

    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_THAT(ran.stderrText, HasSubstr("track 2/2 'LOUD.WAV' could not be played"));
    EXPECT_THAT(linesOf(ran.stdoutText, "track"), ElementsAre("track 1/2: a.wav"));
    // What played until then is still written.
    const WavRead wav = readWav(m_wav);
    const std::vector<Sound> sounds = soundsIn(wav.samples);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(frequencyOf(wav.samples, sounds[0]), 440, 440 * 0.03);
    EXPECT_THAT(namesIn(m_scratch.path()),
                ElementsAre("LOUD.WAV", "a.wav", "out.wav", "tool-stderr.txt", "tool-stdout.txt"));
}

// --loop ends only by a signal; the list's second pass has begun when it comes.
class AudioPlayLoopTest : public AudioPlayToolTest, public ::testing::WithParamInterface<int> {};

TEST_P(AudioPlayLoopTest, EndsCleanlyOnASignalAndStillWritesTheWav) {
    tone("a.wav", ToneFormat::wav, 440, 0.3);
    tone("b.ogg", ToneFormat::ogg, 660, 0.3);
    ToolProcess process(AUDIO_PLAY,
                        {"--loop", "--volume", "100", "--wav", "out.wav", "a.wav", "b.ogg"},
                        m_scratch.path());
    const fs::path printed = m_scratch.path() / "tool-stdout.txt";
    ASSERT_TRUE(platform::testing::waitUntil(
        [&] { return linesOf(platform::testing::readFile(printed), "track").size() >= 3; }));

    process.signal(GetParam());
    const ToolRun ran = process.wait(kRunSeconds);

    EXPECT_EQ(ran.exitCode, 0) << ran.stderrText;
    EXPECT_THAT(errorLines(ran.stderrText), ::testing::IsEmpty());
    const auto tracks = linesOf(ran.stdoutText, "track");
    ASSERT_GE(tracks.size(), 3u);
    EXPECT_THAT(std::vector(tracks.begin(), tracks.begin() + 3),
                ElementsAre("track 1/2: a.wav", "track 2/2: b.ogg", "track 1/2: a.wav"));
    // The tracks follow each other within a few milliseconds, too close to part them
    // by silence: by pitch, 440 Hz first, then 660 Hz from at most 50 ms after 0.3 s.
    const WavRead wav = readWav(m_wav);
    const auto heard = audio::testing::soundSpan(wav.samples, kLoud);
    ASSERT_TRUE(heard);
    ASSERT_GT(seconds(heard->frames), 0.6);
    const std::size_t tenth = audio::kOutputRate / 10;
    EXPECT_NEAR(frequencyOf(wav.samples, {heard->first, 2 * tenth}), 440, 440 * 0.03);
    EXPECT_NEAR(frequencyOf(wav.samples, {heard->first + 3 * tenth + tenth / 2, 2 * tenth}), 660,
                660 * 0.03);
    EXPECT_THAT(namesIn(m_scratch.path()),
                ElementsAre("a.wav", "b.ogg", "out.wav", "tool-stderr.txt", "tool-stdout.txt"));
}

INSTANTIATE_TEST_SUITE_P(Signals, AudioPlayLoopTest, ::testing::Values(SIGINT, SIGTERM));

// Regression: a reader of standard output that went away (`| head -1`) ended the
// program by SIGPIPE at its next line, leaving the scratch capture and no WAV file.
TEST_F(AudioPlayToolTest, AReaderThatGoesAwayStopsTheListAsCtrlCDoes) {
    tone("a.wav", ToneFormat::wav, 440, 0.3);
    // Standard output goes into a pipe (named where the process helper sends it) whose
    // reader is gone as soon as the program runs.
    const fs::path printed = m_scratch.path() / "tool-stdout.txt";
    ASSERT_EQ(::mkfifo(printed.c_str(), 0600), 0);
    const int reader = ::open(printed.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ToolProcess process(AUDIO_PLAY, {"--loop", "--wav", "out.wav", "a.wav"}, m_scratch.path());
    ::close(reader);
    fs::remove(printed);

    const ToolRun ran = process.wait(kRunSeconds);

    EXPECT_EQ(ran.exitCode, 0) << ran.stderrText;
    EXPECT_TRUE(readWav(m_wav).opened);
    EXPECT_THAT(namesIn(m_scratch.path()), ElementsAre("a.wav", "out.wav", "tool-stderr.txt"));
}

TEST_F(AudioPlayToolTest, AWavFileThatCannotBeWrittenFailsAndLeavesNoScratchFile) {
    tone("a.wav", ToneFormat::wav, 440, 0.3);
    ToolProcess process(AUDIO_PLAY, {"--loop", "--wav", "out.wav", "a.wav"}, m_scratch.path());
    const fs::path printed = m_scratch.path() / "tool-stdout.txt";
    ASSERT_TRUE(platform::testing::waitUntil(
        [&] { return !linesOf(platform::testing::readFile(printed), "track").empty(); }));
    // OUT turns into a folder that is not empty while the list plays.
    platform::testing::writeFile(m_wav / "kept.txt", "kept");

    process.signal(SIGINT);
    const ToolRun ran = process.wait(kRunSeconds);

    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_THAT(ran.stderrText, HasSubstr("audio-play: cannot write 'out.wav': "));
    EXPECT_EQ(platform::testing::readFile(m_wav / "kept.txt"), "kept");
    EXPECT_THAT(namesIn(m_scratch.path()),
                ElementsAre("a.wav", "out.wav", "tool-stderr.txt", "tool-stdout.txt"));
}

TEST_F(AudioPlayToolTest, HelpPrintsTheUsageOnStandardOutput) {
    const ToolRun ran = run({"--help"});

    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_THAT(ran.stdoutText, HasSubstr("usage: audio-play [OPTIONS] FILE..."));
    EXPECT_THAT(ran.stdoutText, HasSubstr("Exit status: 0 the list ended"));
    EXPECT_EQ(ran.stderrText, "");
}

struct Refusal {
    std::string name;
    std::vector<std::string> args;
    int exitCode;
    std::string problem; // on standard error
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

const std::vector<Refusal> kRefusals = {
    {"no arguments", {}, 2, "usage: audio-play"},
    {"no file", {"--loop"}, 2, "audio-play: FILE is required"},
    {"a missing file", {"a.wav", "missing.ogg"}, 1, "audio-play: 'missing.ogg' does not exist"},
    {"a folder for a file", {"a.wav", "folder.mp3"}, 1, "'folder.mp3' is a folder"},
    {"a path too long for the play list",
     {std::string(508, 'x') + ".wav"},
     2,
     "a play list holds paths of up to 511 bytes, not 512"},
    {"volume above 100",
     {"--volume", "101", "a.wav"},
     2,
     "--volume takes a volume in percent from 0 to 100, not '101'"},
    {"volume below 0", {"--volume=-1", "a.wav"}, 2, "from 0 to 100, not '-1'"},
    {"volume not a number",
     {"--volume", "loud", "a.wav"},
     2,
     "--volume takes a whole number, not 'loud'"},
    {"--wav without a name", {"--wav", "", "a.wav"}, 2, "--wav needs a file name"},
    {"OUT in a missing folder",
     {"--wav", "missing/out.wav", "a.wav"},
     1,
     "cannot write beside 'missing/out.wav': No such file or directory"},
    {"OUT a folder", {"--wav", "folder.mp3", "a.wav"}, 1, "'folder.mp3' is a folder, not a file"},
    {"a file that is not audio",
     {"text.ogg"},
     1,
     "audio-play: track 1/1 'text.ogg' could not be played"},
};

class AudioPlayRefusalTest : public AudioPlayToolTest,
                             public ::testing::WithParamInterface<Refusal> {};

TEST_P(AudioPlayRefusalTest, SaysWhatIsWrongAndPlaysNothing) {
    tone("a.wav", ToneFormat::wav, 440, 0.1);
    platform::testing::writeFile(m_scratch.path() / "text.ogg", "not a sound, just text\n");
    fs::create_directory(m_scratch.path() / "folder.mp3");
    const Refusal& refusal = GetParam();

    const ToolRun ran = run(refusal.args);

    EXPECT_EQ(ran.exitCode, refusal.exitCode);
    EXPECT_THAT(ran.stderrText, HasSubstr(refusal.problem));
    EXPECT_EQ(ran.stdoutText, "");
    EXPECT_THAT(namesIn(m_scratch.path()), ElementsAre("a.wav", "folder.mp3", "text.ogg",
                                                       "tool-stderr.txt", "tool-stdout.txt"));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, AudioPlayRefusalTest, ::testing::ValuesIn(kRefusals));

} // namespace
