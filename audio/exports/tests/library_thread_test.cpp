// A host that breaks the rule of one thread: while its own thread plays a list through
// libAudio.so, a second thread fires every entry point at the same player. The library
// refuses each such call instead of letting two threads into its unlocked state.

#include "audio/exports/tests/library_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace audio::testing {
namespace {

// Every entry point a host has, once each, from the calling thread; false when one
// of them went through (a player made or deleted, or an answer of a live player).
bool fireEveryOperation(IAudioPlay* player, const std::string& other) {
    player->Play(other.c_str());
    player->PlayCurrent();
    player->Stop();
    player->Pause();
    player->Resume();
    player->SetVolume(5);
    player->PlayList();
    player->SetPosition(1500);
    player->SetLoop(true);
    player->Next();
    player->Previous();
    player->AddFile(other.c_str());
    player->RemoveFile(other.c_str());
    IAudioPlay* made = CreateAudioPlay();
    IAudioPlay* doomed = player;
    DeleteAudioPlay(&doomed);
    return made == nullptr && doomed == player && player->GetVolume() == 0 &&
           !player->IsPlaying() && player->GetPosition() == 0 && player->GetLength() == 0 &&
           player->GetLoop() == 0;
}

TEST_F(LibraryPlaybackTest, EveryCallFromASecondThreadIsRefusedWhileTheFirstPlays) {
    const Tone low{.frequency = 440.0, .seconds = 2.0, .amplitude = kToneLevel};
    const Tone high{.frequency = 880.0, .seconds = 2.0, .amplitude = kToneLevel};
    m_player->AddFile(toneFile("low.wav", ToneFormat::wav, low).c_str());
    m_player->AddFile(toneFile("high.wav", ToneFormat::wav, high).c_str());
    const std::string other = toneFile("other.wav", ToneFormat::wav, high);
    m_player->SetVolume(100);
    m_player->PlayList();
    ASSERT_TRUE(m_player->IsPlaying());
    runLoop(200);
    const std::size_t start = mark();
    const std::uint32_t positionBefore = m_player->GetPosition();

    std::atomic<bool> done = false;
    std::atomic<bool> allRefused = true;
    std::thread intruder([&] {
        for (int round = 0; !done || round < 3; ++round) {
            if (!fireEveryOperation(m_player, other)) {
                allRefused = false;
            }
        }
    });
    // The host's thread runs its loop meanwhile, which pumps the engine.
    runLoop(800);
    done = true;
    intruder.join();

    EXPECT_TRUE(allRefused);
    EXPECT_TRUE(m_player->IsPlaying());
    EXPECT_EQ(m_player->GetVolume(), 100);
    EXPECT_EQ(m_player->GetLoop(), 0);
    EXPECT_NEAR(m_player->GetLength(), 2000.0, 30.0);
    // Neither stopped, paused, moved nor replaced: the first track sounds on, from
    // where it was, at full volume, for the 800 ms the loop ran (give or take a
    // loaded machine's delays).
    const std::uint32_t played = m_player->GetPosition() - positionBefore;
    EXPECT_GT(played, 600u);
    EXPECT_LT(played, 1300u);
    const Capture capture = recordedSince(start);
    const std::size_t frames = captureFrames(capture);
    ASSERT_GT(frames, 500 * kFramesPerMs);
    EXPECT_LT(longestSilence(capture, kSound, 0, frames), 5u) << "a pause or a stop";
    EXPECT_NEAR(zeroCrossingFrequency(capture, 0, frames), 440.0, 5.0);
    EXPECT_NEAR(peak(capture), kToneLevel, 0.03);
}

} // namespace
} // namespace audio::testing
