// Handles: never handed out twice, refused once stale, and refused before init().
#include "sound_system_fixture.h"

#include "platform/testing/wait_until.h"

#include <functional>
#include <set>

namespace audio::testing {
namespace {

// Every call that takes a channel, as a table; stopChannel last, so a live channel
// answers every one.
struct ChannelCall {
    const char* name;
    std::function<EngineResult(SoundEngine&, ChannelHandle)> call;
};

// stopChannel comes last, so a live channel answers ok to every call before the stop makes it
// stale.
const ChannelCall kChannelCalls[] = {
    {"setChannelPaused",
     [](SoundEngine& e, ChannelHandle c) { return e.setChannelPaused(c, true); }},
    {"setChannelVolume",
     [](SoundEngine& e, ChannelHandle c) { return e.setChannelVolume(c, 0.5f); }},
    {"setChannelPosition",
     [](SoundEngine& e, ChannelHandle c) { return e.setChannelPosition(c, 10); }},
    {"channelPosition",
     [](SoundEngine& e, ChannelHandle c) {
         std::uint32_t ms = 0;
         return e.channelPosition(c, ms);
     }},
    {"setChannelEndCallback",
     [](SoundEngine& e, ChannelHandle c) { return e.setChannelEndCallback(c, {}); }},
    {"stopChannel", [](SoundEngine& e, ChannelHandle c) { return e.stopChannel(c); }},
};

void expectEveryChannelCall(SoundEngine& engine, ChannelHandle channel, EngineResult expected) {
    for (const ChannelCall& call : kChannelCalls) {
        // Each call is checked and named separately, so every wrong answer is reported, not just
        // the first.
        EXPECT_EQ(call.call(engine, channel), expected) << call.name;
    }
}

enum class Staleness { stopped, ended, released };

class SoundSystemStaleChannel : public SoundSystemTest,
                                public ::testing::WithParamInterface<Staleness> {};

TEST_P(SoundSystemStaleChannel, IsRefusedByEveryCallAndChangesNothing) {
    initEngine();
    const std::string path = toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.05});
    SoundHandle sound = 0;
    ASSERT_EQ(m_engine->createSound(path, sound), EngineResult::ok);
    ChannelHandle stale = 0;
    ChannelHandle other = 0;
    // Only the ended case plays unpaused so the sound can run out. The stopped and released
    // channels stay paused and can never end on their own.
    ASSERT_EQ(m_engine->playSound(sound, GetParam() != Staleness::ended, stale), EngineResult::ok);
    int ends = 0;
    ASSERT_EQ(m_engine->setChannelEndCallback(stale, [&ends](ChannelHandle) { ++ends; }),
              EngineResult::ok);
    switch (GetParam()) {
    case Staleness::stopped:
        ASSERT_EQ(m_engine->stopChannel(stale), EngineResult::ok);
        break;
    case Staleness::ended:
        // End callbacks run only inside update, so the wait keeps calling it until the single
        // report arrives.
        ASSERT_TRUE(platform::testing::waitUntil([&] {
            m_engine->update();
            return ends == 1;
        }));
        break;
    case Staleness::released:
        // Releasing stops the channel; the sound is then made again so `other` has something to
        // play.
        ASSERT_EQ(m_engine->releaseSound(sound), EngineResult::ok);
        ASSERT_EQ(m_engine->createSound(path, sound), EngineResult::ok);
        break;
    }
    ASSERT_EQ(m_engine->playSound(sound, true, other), EngineResult::ok);
    // The later channel gets a larger handle, so the stale number is not reused for it.
    EXPECT_GT(other, stale);

    expectEveryChannelCall(*m_engine, stale, EngineResult::invalidHandle);
    m_engine->update();
    // No calls on the stale handle produce an end report. The ended channel was reported once
    // already, and stopped or released channels report none.
    EXPECT_EQ(ends, GetParam() == Staleness::ended ? 1 : 0);
    // The channel played afterwards was left alone.
    std::uint32_t position = 1;
    EXPECT_EQ(m_engine->channelPosition(other, position), EngineResult::ok);
    // `other` started paused, so 0 shows the refused calls did not reach it.
    EXPECT_EQ(position, 0u);
    // This run ends with stopChannel, so `other` is stopped afterwards.
    expectEveryChannelCall(*m_engine, other, EngineResult::ok);
}

INSTANTIATE_TEST_SUITE_P(Ways, SoundSystemStaleChannel,
                         ::testing::Values(Staleness::stopped, Staleness::ended,
                                           Staleness::released));

TEST_F(SoundSystemTest, UnknownHandlesAreRefused) {
    initEngine();
    // 0 is never handed out, and 77 was never handed out here.
    expectEveryChannelCall(*m_engine, 0, EngineResult::invalidHandle);
    expectEveryChannelCall(*m_engine, 77, EngineResult::invalidHandle);
    ChannelHandle channel = 5;
    EXPECT_EQ(m_engine->playSound(0, false, channel), EngineResult::invalidHandle);
    // A refused call zeroes its out parameter.
    EXPECT_EQ(channel, 0u);
    std::uint32_t length = 5;
    EXPECT_EQ(m_engine->soundLength(42, length), EngineResult::invalidHandle);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(m_engine->releaseSound(42), EngineResult::invalidHandle);
}

TEST_F(SoundSystemTest, NoHandleIsHandedOutTwiceEvenAcrossCloseAndInit) {
    initEngine();
    const std::string path = toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.05});
    std::set<std::uint64_t> sounds;
    std::set<std::uint64_t> channels;
    // Two rounds with close and init between them. A set insert fails on a repeated handle, which
    // catches reuse across the reopen as well.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5; ++i) {
            SoundHandle sound = 0;
            ASSERT_EQ(m_engine->createSound(path, sound), EngineResult::ok);
            EXPECT_TRUE(sounds.insert(sound).second);
            ChannelHandle channel = 0;
            ASSERT_EQ(m_engine->playSound(sound, true, channel), EngineResult::ok);
            EXPECT_TRUE(channels.insert(channel).second);
            ASSERT_EQ(m_engine->stopChannel(channel), EngineResult::ok);
            ASSERT_EQ(m_engine->releaseSound(sound), EngineResult::ok);
        }
        ASSERT_EQ(m_engine->close(), EngineResult::ok);
        ASSERT_EQ(m_engine->init(32), EngineResult::ok);
    }
    // A sound from before close() is gone.
    EXPECT_EQ(m_engine->releaseSound(*sounds.begin()), EngineResult::invalidHandle);
}

TEST_F(SoundSystemTest, At32ChannelsTheNextPlayIsRefused) {
    initEngine();
    SoundHandle sound = 0;
    ASSERT_EQ(
        m_engine->createSound(toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.05}), sound),
        EngineResult::ok);
    // 32 paused channels fill every slot opened by init(32).
    std::vector<ChannelHandle> channels(32);
    for (ChannelHandle& channel : channels) {
        ASSERT_EQ(m_engine->playSound(sound, true, channel), EngineResult::ok);
    }
    ChannelHandle refused = 9;
    EXPECT_EQ(m_engine->playSound(sound, true, refused), EngineResult::noFreeChannel);
    EXPECT_EQ(refused, 0u);
    ASSERT_EQ(m_engine->stopChannel(channels[10]), EngineResult::ok);
    ChannelHandle freed = 0;
    EXPECT_EQ(m_engine->playSound(sound, true, freed), EngineResult::ok);
    // The freed slot takes a new handle larger than any before it, not the stopped channel's.
    EXPECT_GT(freed, channels.back());
}

TEST_F(SoundSystemTest, ReleasingASoundStopsItsChannelsWithoutEndReports) {
    initEngine();
    SoundHandle sound = 0;
    ASSERT_EQ(
        m_engine->createSound(toneFile("tone.wav", ToneFormat::wav, {.seconds = 0.05}), sound),
        EngineResult::ok);
    int ends = 0;
    std::vector<ChannelHandle> channels(2);
    for (ChannelHandle& channel : channels) {
        ASSERT_EQ(m_engine->playSound(sound, false, channel), EngineResult::ok);
        ASSERT_EQ(m_engine->setChannelEndCallback(channel, [&ends](ChannelHandle) { ++ends; }),
                  EngineResult::ok);
    }
    ASSERT_EQ(m_engine->releaseSound(sound), EngineResult::ok);
    // Releasing stopped both playing channels, so this update delivers no end reports.
    EXPECT_EQ(m_engine->update(), EngineResult::ok);
    EXPECT_EQ(ends, 0);
    for (ChannelHandle channel : channels) {
        EXPECT_EQ(m_engine->stopChannel(channel), EngineResult::invalidHandle);
    }
    EXPECT_EQ(m_engine->releaseSound(sound), EngineResult::invalidHandle);
}

TEST(SoundSystemLifetime, EveryCallBeforeInitAndAfterCloseIsNotInitialised) {
    SoundSystem engine;
    // The dummy driver is enough here, since nothing is captured. It is set before init is called.
    platform::testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    // Phase 0 runs before init, and phase 1 runs after close.
    for (int phase = 0; phase < 2; ++phase) {
        SoundHandle sound = 3;
        EXPECT_EQ(engine.createSound("/nonexistent.wav", sound), EngineResult::notInitialised);
        EXPECT_EQ(sound, 0u);
        EXPECT_EQ(engine.createStream("/nonexistent.mp3", sound), EngineResult::notInitialised);
        EXPECT_EQ(engine.update(), EngineResult::notInitialised);
        EXPECT_EQ(engine.releaseSound(1), EngineResult::notInitialised);
        std::uint32_t length = 3;
        EXPECT_EQ(engine.soundLength(1, length), EngineResult::notInitialised);
        ChannelHandle channel = 3;
        EXPECT_EQ(engine.playSound(1, false, channel), EngineResult::notInitialised);
        EXPECT_EQ(channel, 0u);
        expectEveryChannelCall(engine, 1, EngineResult::notInitialised);
        EXPECT_EQ(engine.close(), EngineResult::notInitialised);
        if (phase == 0) {
            ASSERT_EQ(engine.init(32), EngineResult::ok);
            // A second init while open is refused without closing the engine.
            EXPECT_EQ(engine.init(32), EngineResult::alreadyInitialised);
            ASSERT_EQ(engine.close(), EngineResult::ok);
        }
    }
}

} // namespace
} // namespace audio::testing
