#pragma once

// What a host hears through libAudio.so: SDL's disk driver records the engine's output
// into a scratch file, and the tests look at the stretch recorded since they acted.
//
// The library keeps one engine for the life of the process, opened at the first
// CreateAudioPlay; so the driver is chosen once, before any test, and every test reads
// only what was recorded after its own mark. The recording runs at real-time pace, as
// a sound card would take it, so the library's pump moves play lists on as it
// would in a host.

#include "audio/include/audio_play.h"
#include "audio/testing/capture_analysis.h"
#include "audio/testing/tone_file.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace audio::testing {

// A sample counts as sound above this level, as silence below kSilence. The tones are
// written at 0.8 of full scale.
constexpr double kSound = 0.02;
constexpr double kSilence = 0.002;
constexpr double kToneLevel = 0.8;
constexpr std::size_t kFramesPerSecond = 44100;
constexpr std::size_t kFramesPerMs = kFramesPerSecond / 1000; // 44: rounded down

// A fresh player of the library and a scratch folder for its files.
class LibraryPlaybackTest : public ::testing::Test {
protected:
    ~LibraryPlaybackTest() override;

    // A tone file in the scratch folder.
    std::string toneFile(const std::string& name, ToneFormat format, const Tone& tone);

    // Where the recording stands now, in frames.
    static std::size_t mark();
    // What was recorded from frame `from` on.
    static Capture recordedSince(std::size_t from);
    // Lets the host's event loop run, which pumps the engine.
    static void runLoop(int milliseconds);
    // The loudest sample of the whole capture.
    static double peak(const Capture& capture);

    platform::testing::ScratchDirectory m_scratch;
    IAudioPlay* m_player = CreateAudioPlay();
};

} // namespace audio::testing
