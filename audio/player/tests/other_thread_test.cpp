// Calls from a thread other than the one that made the registry: players, the engine
// and the registry hold no locks, so each such call is refused, changes nothing, asks
// nothing of the engine and leaves a trace line naming it.

#include "audio/player/player_registry.h"

#include "audio/player/tests/recording_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using audio::testing::RecordingEngine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One operation as a host calls it, with what it answers (0 for those that answer
// nothing).
struct ForeignCall {
    const char* operation; // as the trace names it
    std::function<std::int64_t(CAudioPlay&)> call;
};

void PrintTo(const ForeignCall& row, std::ostream* out) {
    *out << row.operation;
}

const std::vector<ForeignCall> kCalls = {
    {"IAudioPlay::Play", [](CAudioPlay& p) { return p.Play("other.wav"), 0; }},
    {"IAudioPlay::PlayCurrent", [](CAudioPlay& p) { return p.PlayCurrent(), 0; }},
    {"IAudioPlay::Stop", [](CAudioPlay& p) { return p.Stop(), 0; }},
    {"IAudioPlay::Pause", [](CAudioPlay& p) { return p.Pause(), 0; }},
    {"IAudioPlay::Resume", [](CAudioPlay& p) { return p.Resume(), 0; }},
    {"IAudioPlay::GetVolume", [](CAudioPlay& p) { return p.GetVolume(); }},
    {"IAudioPlay::SetVolume", [](CAudioPlay& p) { return p.SetVolume(7), 0; }},
    {"IAudioPlay::IsPlaying", [](CAudioPlay& p) { return p.IsPlaying() ? 1 : 0; }},
    {"IAudioPlay::PlayList", [](CAudioPlay& p) { return p.PlayList(), 0; }},
    {"IAudioPlay::SetPosition", [](CAudioPlay& p) { return p.SetPosition(900), 0; }},
    {"IAudioPlay::GetPosition", [](CAudioPlay& p) { return p.GetPosition(); }},
    {"IAudioPlay::GetLength", [](CAudioPlay& p) { return p.GetLength(); }},
    {"IAudioPlay::SetLoop", [](CAudioPlay& p) { return p.SetLoop(true), 0; }},
    {"IAudioPlay::GetLoop", [](CAudioPlay& p) { return p.GetLoop(); }},
    {"IAudioPlay::Next", [](CAudioPlay& p) { return p.Next(), 0; }},
    {"IAudioPlay::Previous", [](CAudioPlay& p) { return p.Previous(), 0; }},
    {"IAudioPlay::AddFile", [](CAudioPlay& p) { return p.AddFile("other.wav"), 0; }},
    {"IAudioPlay::RemoveFile", [](CAudioPlay& p) { return p.RemoveFile("b.wav"), 0; }},
    {"CAudioPlay::LoadCurrent", [](CAudioPlay& p) { return p.LoadCurrent() ? 1 : 0; }},
    {"CAudioPlay::LoadFile", [](CAudioPlay& p) { return p.LoadFile("other.wav") ? 1 : 0; }},
    {"CAudioPlay::ReleaseSound", [](CAudioPlay& p) { return p.ReleaseSound(), 0; }},
};

// A registry made on the test's thread, with a player at volume 70 playing a.wav of
// the list a.wav, b.wav; what the engine was asked so far is cleared.
class OtherThreadTest : public ::testing::Test {
protected:
    OtherThreadTest() {
        player->AddFile("a.wav");
        player->AddFile("b.wav");
        player->SetVolume(70);
        player->PlayCurrent();
        engine.calls.clear();
    }
    ~OtherThreadTest() override {
        IAudioPlay* doomed = player;
        registry.destroy(&doomed);
    }

    // Runs work on a thread of its own and waits for it.
    static void onAnotherThread(const std::function<void()>& work) { std::thread(work).join(); }

    // The player as the owner sees it: playing a.wav at 70 on its first channel, loop
    // off, the list unchanged (Next plays b.wav, and then the list has ended).
    void expectUntouched() {
        EXPECT_THAT(engine.calls, IsEmpty()) << "the engine was asked from another thread";
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_EQ(player->GetVolume(), 70);
        EXPECT_EQ(player->GetLoop(), 0);
        EXPECT_EQ(player->heldChannel(), 1u);
        EXPECT_THAT(registry.players(), ElementsAre(player));
        player->Next();
        EXPECT_THAT(engine.calls, ::testing::Contains("createSound b.wav"));
        engine.calls.clear();
        player->Next();
        EXPECT_THAT(engine.calls, IsEmpty()) << "a third entry was added";
    }

    RecordingEngine engine;
    std::mutex tracedMutex; // the hammering test reads while lines are written
    std::vector<std::string> traced;
    audio::TraceLog trace{[this](std::string_view line) {
        std::lock_guard lock(tracedMutex);
        traced.emplace_back(line);
    }};
    audio::PlayerRegistry registry{engine, trace};
    CAudioPlay* player = registry.create();
};

class ForeignCallTest : public OtherThreadTest,
                        public ::testing::WithParamInterface<ForeignCall> {};

TEST_P(ForeignCallTest, IsRefusedAndChangesNothing) {
    const ForeignCall& row = GetParam();
    std::int64_t answer = -1;
    onAnotherThread([&] { answer = row.call(*player); });

    EXPECT_EQ(answer, 0) << "a refused call answers as a player holding nothing";
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_THAT(traced[0], HasSubstr(std::string(row.operation) + " refused"));
    expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, ForeignCallTest, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<ForeignCall>& row) {
                             std::string name = row.param.operation;
                             return name.substr(name.find("::") + 2);
                         });

TEST_F(OtherThreadTest, CreateAndDeleteAreRefused) {
    CAudioPlay* made = nullptr;
    IAudioPlay* doomed = player;
    onAnotherThread([&] {
        made = registry.create();
        registry.destroy(&doomed);
    });

    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(doomed, player) << "the caller's pointer is left as it was";
    EXPECT_EQ(traced.size(), 2u);
    EXPECT_THAT(traced, ElementsAre(HasSubstr("CreateAudioPlay refused"),
                                    HasSubstr("DeleteAudioPlay refused")));
    expectUntouched();
}

// A player deleted by hand on another thread leaves its sound to the engine, which
// frees it when it closes, rather than change the engine's sounds from there.
TEST_F(OtherThreadTest, ADestructorOnAnotherThreadLeavesTheEngineAlone) {
    const audio::OwnerThread owner{trace};
    auto* stray = new CAudioPlay(engine, owner, nullptr);
    stray->Play("stray.wav");
    engine.calls.clear();
    onAnotherThread([stray] { delete stray; });
    EXPECT_THAT(engine.calls, IsEmpty());
    EXPECT_THAT(traced, ElementsAre(HasSubstr("IAudioPlay::~IAudioPlay refused")));
}

// The owner plays on while another thread fires every operation at the same player
// over and over: nothing of the player, the registry or the engine is touched from
// there (ThreadSanitizer watches this test for the races a missed check would cause).
TEST_F(OtherThreadTest, AnotherThreadFiringEveryOperationWhileTheOwnerPlaysChangesNothing) {
    std::atomic<bool> done = false;
    std::thread intruder([&] {
        // A few rounds at least, however fast the owner is: more calls than the trace
        // takes lines.
        for (int round = 0; !done || round < 3; ++round) {
            for (const ForeignCall& row : kCalls) {
                row.call(*player);
            }
            CAudioPlay* made = registry.create();
            IAudioPlay* doomed = player;
            registry.destroy(&doomed);
            if (made != nullptr || doomed != player) {
                ADD_FAILURE() << "create or delete went through";
                return;
            }
        }
    });
    // The owner's own calls go on meanwhile: a track ends, the list moves on and back.
    for (int round = 0; round < 200; ++round) {
        player->SetVolume(70);
        player->Pause();
        player->Resume();
        EXPECT_TRUE(player->IsPlaying());
        player->Next();
        player->Previous();
    }
    done = true;
    intruder.join();

    engine.calls.clear();
    EXPECT_EQ(player->heldChannel(), 401u) << "one channel per Next and per Previous";
    player->Previous();
    EXPECT_THAT(engine.calls, ::testing::Contains("createSound b.wav"))
        << "the list is still a.wav, b.wav";
    engine.calls.clear();
    player->Stop();
    EXPECT_THAT(engine.calls, ElementsAre("stopChannel 402"));
    std::lock_guard lock(tracedMutex);
    EXPECT_EQ(traced.size(), audio::TraceLog::kLineLimit + 1) << "the trace stayed bounded";
}

} // namespace
