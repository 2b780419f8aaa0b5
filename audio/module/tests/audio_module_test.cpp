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
            [](std::string_view) {});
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
    RecordingEngine* engine = nullptr;
    std::unique_ptr<audio::AudioModule> module;
};

TEST_F(ModuleTest, StartsTheEngineWithThirtyTwoChannels) {
    EXPECT_THAT(engine->calls, ElementsAre("init 32"));
    EXPECT_THAT(reports, IsEmpty());
}

TEST_F(ModuleTest, AnEngineThatCannotStartIsReportedAndPlayersAreStillMade) {
    module.reset();
    makeModule(audio::EngineResult::outputUnavailable);
    EXPECT_THAT(reports, ElementsAre("SoundSystem_Init / SoundSystem_Init失败"));
    EXPECT_NE(module->registry().create(), nullptr);
}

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
