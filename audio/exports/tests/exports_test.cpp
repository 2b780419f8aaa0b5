// The two entry points as a host sees them: through libAudio.so and its public header
// only, in a process without a QCoreApplication. Nothing here needs to be heard, so the
// engine plays into SDL's silent driver whatever sound device the machine has.

#include "audio/include/audio_play.h"
#include "platform/testing/scoped_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <dlfcn.h>

namespace {

// Before the first CreateAudioPlay, which opens the engine for the whole process.
::testing::Environment* const g_silentDriver = ::testing::AddGlobalTestEnvironment([] {
    struct SilentDriver : ::testing::Environment {
        platform::testing::ScopedEnvironment driver{"SDL_AUDIODRIVER", "dummy"};
    };
    return new SilentDriver;
}());

// Hosts load the library themselves and bind the two functions by their C names; the
// library's own symbols stay inside, where they cannot clash with a host's.
TEST(ExportsTest, OnlyTheTwoEntryPointsAreBoundByName) {
    void* library = ::dlopen(AUDIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_EQ(::dlsym(library, "CreateAudioPlay"), reinterpret_cast<void*>(&CreateAudioPlay));
    EXPECT_EQ(::dlsym(library, "DeleteAudioPlay"), reinterpret_cast<void*>(&DeleteAudioPlay));
    for (const char* hidden : {"_ZN5audio13processModuleEv", "_ZN10CAudioPlay4PlayEPKc"}) {
        EXPECT_EQ(::dlsym(library, hidden), nullptr) << hidden;
    }
    ::dlclose(library);
}

TEST(ExportsTest, ANewPlayerHasItsInitialState) {
    IAudioPlay* player = CreateAudioPlay();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetVolume(), 50);
    EXPECT_EQ(player->GetLoop(), 0);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetPosition(), 0u);
    EXPECT_EQ(player->GetLength(), 0u);
    DeleteAudioPlay(&player);
    EXPECT_EQ(player, nullptr);
}

TEST(ExportsTest, DeleteIgnoresANullPointerAndANullAddress) {
    IAudioPlay* player = nullptr;
    DeleteAudioPlay(&player);
    DeleteAudioPlay(nullptr);
    EXPECT_EQ(player, nullptr);
}

// Players belong to the thread of the first CreateAudioPlay. A DeleteAudioPlay of
// nothing on another thread before it, as a host's clean-up may do, neither takes
// that place nor is refused: it has nothing to delete. (Run alone, as CTest runs each
// test, this is the process's first call.)
TEST(ExportsTest, DeletingNothingFirstOnAnotherThreadDoesNotClaimThePlayers) {
    std::thread([] {
        IAudioPlay* none = nullptr;
        DeleteAudioPlay(&none);
        DeleteAudioPlay(nullptr);
    }).join();
    IAudioPlay* player = CreateAudioPlay();
    ASSERT_NE(player, nullptr);
    player->SetVolume(70);
    EXPECT_EQ(player->GetVolume(), 70);
    DeleteAudioPlay(&player);
    EXPECT_EQ(player, nullptr);
}

// A host's own implementation, never made by the library.
class HostPlayer : public IAudioPlay {
public:
    explicit HostPlayer(bool& destroyed)
        : m_destroyed(destroyed) {}
    ~HostPlayer() override { m_destroyed = true; }
    void Play(const char*) override {}
    void PlayCurrent() override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    std::int32_t GetVolume() override { return 0; }
    void SetVolume(std::int32_t) override {}
    bool IsPlaying() override { return false; }
    void PlayList() override {}
    void SetPosition(std::uint32_t) override {}
    std::uint32_t GetPosition() override { return 0; }
    std::uint32_t GetLength() override { return 0; }
    void SetLoop(bool) override {}
    std::int32_t GetLoop() override { return 0; }
    void Next() override {}
    void Previous() override {}
    void AddFile(const char*) override {}
    void RemoveFile(const char*) override {}

private:
    bool& m_destroyed;
};

TEST(ExportsTest, DeleteDestroysAPlayerTheLibraryNeverMade) {
    bool destroyed = false;
    IAudioPlay* stranger = new HostPlayer(destroyed);
    IAudioPlay* ours = CreateAudioPlay();
    DeleteAudioPlay(&stranger);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(stranger, nullptr);
    EXPECT_EQ(ours->GetVolume(), 50) << "the listed player is untouched";
    DeleteAudioPlay(&ours);
}

TEST(ExportsTest, PlayersAreMadeAgainAfterTheLastWasDeleted) {
    IAudioPlay* first = CreateAudioPlay();
    DeleteAudioPlay(&first);
    IAudioPlay* second = CreateAudioPlay();
    ASSERT_NE(second, nullptr);
    second->SetVolume(70);
    EXPECT_EQ(second->GetVolume(), 70);
    DeleteAudioPlay(&second);
}

TEST(ExportsTest, CallsWithoutAPlayableFileAreHarmless) {
    IAudioPlay* player = CreateAudioPlay();
    const std::string tooLong(600, 'x');
    player->AddFile(tooLong.c_str());
    player->AddFile(nullptr);
    player->Play(nullptr);
    player->Play("/nonexistent/a.wav");
    player->PlayCurrent();
    player->Next();
    player->Previous();
    player->RemoveFile(nullptr);
    player->SetPosition(1000);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetPosition(), 0u);
    DeleteAudioPlay(&player);
}

} // namespace
