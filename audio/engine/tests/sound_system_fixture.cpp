/*
 * Implements the SoundSystemTest helpers. The constructor points SDL's disk driver at out.raw in
 * the scratch folder, and initEngine opens the engine. The wait helpers poll update(), because end
 * reports and positions are only seen through it. The capture is read only after close, so
 * closeAndCapture must come after everything a test plays.
 */
#include "sound_system_fixture.h"

#include "platform/testing/wait_until.h"

#include <memory>
#include <utility>

namespace audio::testing {

SoundSystemTest::SoundSystemTest()
    : m_captureFile("SDL_DISKAUDIOFILE", (m_scratch.path() / "out.raw").string()) {}

void SoundSystemTest::initEngine(Pace pace, SoundSystemOptions options, EndNotifier notifier) {
    if (pace == Pace::fast) {
        // With a zero disk delay the driver takes buffers as fast as they are mixed. realTime
        // leaves the variable unset.
        m_delay.emplace("SDL_DISKAUDIODELAY", "0");
    }
    m_engine = std::make_unique<SoundSystem>(options);
    m_engine->setEndNotifier(std::move(notifier));
    // A failing ASSERT here only returns from initEngine; the test itself carries on.
    ASSERT_EQ(m_engine->init(32), EngineResult::ok);
}

std::string SoundSystemTest::toneFile(const std::string& name, ToneFormat format,
                                      const Tone& tone) {
    const std::string path = (m_scratch.path() / name).string();
    writeToneFile(path, format, tone);
    return path;
}

Capture SoundSystemTest::closeAndCapture() {
    EXPECT_EQ(m_engine->close(), EngineResult::ok);
    return readDiskCapture((m_scratch.path() / "out.raw").string());
}

bool SoundSystemTest::waitForEnd(ChannelHandle channel) {
    // Shared so the flag lives as long as the callback the engine keeps, even after this wait
    // gives up.
    auto ended = std::make_shared<bool>(false);
    if (m_engine->setChannelEndCallback(channel, [ended](ChannelHandle) { *ended = true; }) !=
        EngineResult::ok) {
        return false;
    }
    return platform::testing::waitUntil([&] {
        m_engine->update();
        return *ended;
    });
}

bool SoundSystemTest::waitForPosition(ChannelHandle channel, std::uint32_t milliseconds) {
    return platform::testing::waitUntil([&] {
        m_engine->update();
        std::uint32_t position = 0;
        // A refused handle counts as not there yet, so for such a channel the wait runs until
        // waitUntil gives up.
        return m_engine->channelPosition(channel, position) == EngineResult::ok &&
               position >= milliseconds;
    });
}

ChannelHandle SoundSystemTest::play(const std::string& path, bool stream, bool paused) {
    SoundHandle sound = 0;
    // EXPECT rather than ASSERT, so after a failure the test still gets a channel value, 0 when
    // playSound refuses.
    const EngineResult made =
        stream ? m_engine->createStream(path, sound) : m_engine->createSound(path, sound);
    EXPECT_EQ(made, EngineResult::ok) << path;
    ChannelHandle channel = 0;
    EXPECT_EQ(m_engine->playSound(sound, paused, channel), EngineResult::ok) << path;
    return channel;
}

} // namespace audio::testing
