#pragma once

// A SoundSystem playing into SDL's disk driver in a scratch folder, so a test can hear
// what it played, with tone files made for the test.

#include "audio/engine/sound_system.h"
#include "audio/testing/capture_analysis.h"
#include "audio/testing/tone_file.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace audio::testing {

enum class Pace {
    fast,     // the device takes buffers as fast as they are mixed
    realTime, // the disk driver waits as a sound card would: streams keep up
};

class SoundSystemTest : public ::testing::Test {
protected:
    SoundSystemTest();

    // Opens the engine on the disk driver with 32 channels, with notifier as its end
    // notifier; fails the test otherwise.
    void initEngine(Pace pace = Pace::fast, SoundSystemOptions options = {},
                    EndNotifier notifier = {});
    // A tone file in the scratch folder.
    std::string toneFile(const std::string& name, ToneFormat format, const Tone& tone = {});
    // Closes the engine (which flushes the driver's file) and reads what it played.
    Capture closeAndCapture();

    // Calls update() until the channel's end report arrives; false when it never does.
    bool waitForEnd(ChannelHandle channel);
    // Calls update() until the channel has played `milliseconds`.
    bool waitForPosition(ChannelHandle channel, std::uint32_t milliseconds);

    // Makes the sound (a stream when asked), plays it and answers the channel; fails the
    // test when any step fails.
    ChannelHandle play(const std::string& path, bool stream = false, bool paused = false);

    platform::testing::ScratchDirectory m_scratch;
    std::unique_ptr<SoundSystem> m_engine;

private:
    platform::testing::ScopedEnvironment m_driver{"SDL_AUDIODRIVER", "disk"};
    platform::testing::ScopedEnvironment m_captureFile;
    std::optional<platform::testing::ScopedEnvironment> m_delay;
};

} // namespace audio::testing
