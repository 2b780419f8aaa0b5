#include "audio/module/audio_module.h"

#include "audio/player/tests/recording_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using audio::testing::RecordingEngine;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A module on a recording engine, in the test's QApplication; what it reports is kept.
class ModuleTest : public ::testing::Test {
protected:
    ModuleTest() { makeModule(); }
    ~ModuleTest() override {
        for (CAudioPlay* player : module->registry().players()) {
            IAudioPlay* doomed = player;
            module->registry().destroy(&doomed);
        }
    }

    void makeModule(audio::EngineResult initAnswer = audio::EngineResult::ok) {
        auto recording = std::make_unique<RecordingEngine>();
        recording->initAnswer = initAnswer;
        engine = recording.get();
        module = std::make_unique<audio::AudioModule>(
            std::move(recording),
            [this](const char* caption, const char* text) {
                reports.emplace_back(std::string(caption) + " / " + text);
            },
            [this](std::string_view line) { traced.emplace_back(line); });
    }
    CAudioPlay* playingList() {
        CAudioPlay* player = module->registry().create();
        player->AddFile("a.wav");
        player->AddFile("b.wav");
        player->PlayCurrent();
        return player;
    }
    long updates() const {
        return std::count(engine->calls.begin(), engine->calls.end(), "update");
    }

    std::vector<std::string> reports;
    std::vector<std::string> traced;
    RecordingEngine* engine = nullptr;
    std::unique_ptr<audio::AudioModule> module;
};

TEST_F(ModuleTest, StartsTheEngineWithThirtyTwoChannels) {
    EXPECT_THAT(engine->calls, ElementsAre("init 32"));
    EXPECT_THAT(reports, IsEmpty());
    EXPECT_THAT(traced, IsEmpty());
}

struct StartCase {
    const char* name;
    audio::EngineResult initAnswer;
    const char* report; // caption / text
    const char* trace;  // the end of the one trace line
};

class ModuleStartTest : public ModuleTest, public ::testing::WithParamInterface<StartCase> {};

// An engine that cannot start, and one that plays into SDL's silent driver for want
// of a sound device (the user would hear nothing and not know why), are each reported
// once, in words, and traced with the engine's reason; players are still made.
TEST_P(ModuleStartTest, IsReportedOnceAndTracedAndPlayersAreStillMade) {
    module.reset();
    reports.clear();
    traced.clear();
    makeModule(GetParam().initAnswer);
    EXPECT_THAT(reports, ElementsAre(GetParam().report));
    EXPECT_THAT(traced, ElementsAre(std::string("audio: the sound engine started without sound: ") +
                                    GetParam().trace));
    EXPECT_NE(module->registry().create(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ModuleStartTest,
    ::testing::Values(StartCase{"CannotStart", audio::EngineResult::outputUnavailable,
                                "SoundSystem_Init / SoundSystem_Init失败", "no audio output"},
                      StartCase{"NoSoundDevice", audio::EngineResult::silentOutput,
                                "SoundSystem_Init / 找不到声音设备，播放没有声音",
                                "no sound device: playing into SDL's silent driver"}),
    [](const ::testing::TestParamInfo<StartCase>& row) { return std::string(row.param.name); });

TEST_F(ModuleTest, TheEndOfATrackIsHandledFromTheEventLoopNotInsideUpdate) {
    CAudioPlay* player = playingList();
    engine->finishChannel(player->heldChannel());
    engine->calls.clear();
    engine->update();
    EXPECT_THAT(engine->calls, ElementsAre("update")) << "only posted";
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(engine->calls,
                ElementsAre("update", "stopChannel 1", "releaseSound 1", "createSound b.wav",
                            "playSound 2 paused", "setChannelVolume 2 0.5",
                            "setChannelEndCallback 2", "setChannelPaused 2 off"));
}

TEST_F(ModuleTest, TheTimerUpdatesTheEngineAboutOnceASecond) {
    module->startPump();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return updates() >= 2; }, 10000));
    // Two periods of 1000 ms, with room for a loaded machine either way.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LE(clock.elapsed(), 6000);
}

// Regression: the end of a track waited for the pump's next second, leaving up to a
// second of silence in a play list. The engine's announcement wakes the loop, which
// updates the engine at once and then moves the list on from a posted notice, in the
// same order as from the timer.
TEST_F(ModuleTest, AnAnnouncedEndMovesTheListOnAtOnce) {
    CAudioPlay* player = playingList();
    module->startPump();
    engine->calls.clear();
    QElapsedTimer clock;
    clock.start();
    engine->finishChannel(player->heldChannel());
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine->calls.size() >= 8; }, 5000));
    // Far from the timer's 1000 ms, with room for a loaded machine.
    EXPECT_LT(clock.elapsed(), 400);
    EXPECT_THAT(engine->calls,
                ElementsAre("update", "stopChannel 1", "releaseSound 1", "createSound b.wav",
                            "playSound 2 paused", "setChannelVolume 2 0.5",
                            "setChannelEndCallback 2", "setChannelPaused 2 off"));
}

TEST_F(ModuleTest, APlayListMovesOnByItselfWhileTheLoopRuns) {
    CAudioPlay* player = playingList();
    module->startPump();
    engine->finishChannel(player->heldChannel());
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return std::ranges::count(engine->calls, "createSound b.wav") == 1; }, 5000));
}

TEST_F(ModuleTest, TearDownClosesTheEngineOnceAndDropsPendingNotices) {
    CAudioPlay* player = playingList();
    module->startPump();
    engine->finishChannel(player->heldChannel());
    engine->update(); // a notice is pending
    engine->calls.clear();
    module->tearDown();
    module->tearDown();
    QTest::qWait(1500);
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(engine->calls, ElementsAre("close"))
        << "no update, no handled notice after tear-down";

    // Players made before, or after, still answer; the engine refuses what they ask.
    player->Play("c.wav");
    EXPECT_NE(module->registry().create(), nullptr);
    module->startPump();
    engine->finishChannel(player->heldChannel());
    engine->update();
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(engine->calls, Contains("createSound c.wav"));
    EXPECT_THAT(engine->calls, ::testing::Not(Contains("stopChannel 2")));
}

} // namespace
