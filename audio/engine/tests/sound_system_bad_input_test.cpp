// Files the engine cannot play are refused with a result, never a crash, and a header's
// claims are not trusted.
#include "sound_system_fixture.h"

#include "audio/engine/sound.h"

#include <cstdint>
#include <filesystem>

namespace audio::testing {
namespace {

struct BadFile {
    const char* name;
    const char* content; // nullptr: no file at all
};

class SoundSystemBadFile : public SoundSystemTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SoundSystemBadFile, IsRefusedAndTheEngineStillPlays) {
    initEngine();
    const std::string path = (m_scratch.path() / GetParam().name).string();
    if (GetParam().content != nullptr) {
        platform::testing::writeFile(path, GetParam().content);
    }
    for (const bool stream : {false, true}) {
        SoundHandle sound = 9;
        const EngineResult result =
            stream ? m_engine->createStream(path, sound) : m_engine->createSound(path, sound);
        EXPECT_EQ(sound, 0u);
        if (GetParam().content == nullptr) {
            EXPECT_EQ(result, EngineResult::fileNotFound);
        } else {
            EXPECT_TRUE(result == EngineResult::unreadableFile ||
                        result == EngineResult::unsupportedFormat)
                << engineResultName(result);
        }
    }
    const ChannelHandle channel = play(toneFile("good.wav", ToneFormat::wav, {.seconds = 0.05}));
    EXPECT_TRUE(waitForEnd(channel));
}

INSTANTIATE_TEST_SUITE_P(Files, SoundSystemBadFile,
                         ::testing::Values(BadFile{"missing.wav", nullptr},
                                           BadFile{"empty.wav", ""},
                                           BadFile{"garbage.mp3", "this is not a sound at all, "
                                                                  "only some words in a file"},
                                           BadFile{"header.wav", "RIFF\x24\x00\x00\x00WAVEfmt "}));

// A stream whose file went away between createStream and playSound is refused at play.
TEST_F(SoundSystemTest, AStreamWhoseFileIsGoneIsRefusedAtPlay) {
    initEngine();
    const std::string path = toneFile("tone.ogg", ToneFormat::ogg, {.seconds = 0.1});
    SoundHandle sound = 0;
    ASSERT_EQ(m_engine->createStream(path, sound), EngineResult::ok);
    std::filesystem::remove(path);
    ChannelHandle channel = 4;
    EXPECT_EQ(m_engine->playSound(sound, false, channel), EngineResult::fileNotFound);
    EXPECT_EQ(channel, 0u);
}

// Past the cap a sound is streamed: it plays whole all the same.
TEST_F(SoundSystemTest, ASoundLongerThanTheCapIsStreamedAndPlaysWhole) {
    initEngine(Pace::realTime, {.decodedSizeCap = 64 * 1024});
    const ChannelHandle channel = play(toneFile("long.wav", ToneFormat::wav, {.seconds = 0.5}));
    ASSERT_TRUE(waitForEnd(channel));
    const Capture capture = closeAndCapture();
    const auto heard = soundSpan(capture, 0.05);
    ASSERT_TRUE(heard);
    EXPECT_NEAR(framesToMs(heard->frames), 500.0, 5.0);
}

class LoadSoundTest : public ::testing::Test {
protected:
    std::string toneFile(const std::string& name, double seconds) {
        const std::string path = (m_scratch.path() / name).string();
        writeToneFile(path, ToneFormat::wav, {.seconds = seconds});
        return path;
    }
    platform::testing::ScratchDirectory m_scratch;
};

TEST_F(LoadSoundTest, DecodesWholeUpToTheCapAndStreamsBeyond) {
    const std::string path = toneFile("tone.wav", 0.5);
    const std::size_t decodedBytes = 22050 * 2 * sizeof(float);
    Sound whole;
    ASSERT_EQ(loadSound(path, decodedBytes, whole), EngineResult::ok);
    ASSERT_TRUE(whole.memory);
    EXPECT_EQ(whole.memory->size(), 22050u * 2);
    EXPECT_EQ(whole.lengthMilliseconds, 500u);

    Sound streamed;
    ASSERT_EQ(loadSound(path, decodedBytes - 1, streamed), EngineResult::ok);
    EXPECT_FALSE(streamed.memory);
    EXPECT_EQ(streamed.lengthMilliseconds, 500u);
    EXPECT_EQ(streamed.path, path);
}

// A wav's header says how long it is; decoding it whole on that word could take
// gigabytes. A long file (sparse here: its data reads as zeros) is streamed instead.
TEST_F(LoadSoundTest, AWavClaimingMoreThanTheCapIsStreamedNotAllocated) {
    const std::string path = toneFile("long.wav", 0.1);
    std::string bytes = platform::testing::readFile(path);
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    const std::uint32_t dataBytes = 256u * 1024 * 1024; // 25 minutes of 16-bit stereo
    const std::uint32_t riffBytes = static_cast<std::uint32_t>(data) + dataBytes;
    for (int i = 0; i < 4; ++i) {
        bytes[data + 4 + i] = static_cast<char>(dataBytes >> (8 * i));
        bytes[4 + i] = static_cast<char>(riffBytes >> (8 * i));
    }
    platform::testing::writeFile(path, bytes);
    std::filesystem::resize_file(path, data + 8 + dataBytes);

    Sound sound;
    ASSERT_EQ(loadSound(path, 1024 * 1024, sound), EngineResult::ok);
    EXPECT_FALSE(sound.memory);
    EXPECT_NEAR(sound.lengthMilliseconds, dataBytes / 4 / 44.1, 2.0);
}

} // namespace
} // namespace audio::testing
