/*
 * Drives one CAudioPlay on a RecordingEngine and checks the exact engine calls each host call
 * produces, as strings in engine.calls. The fixture's members are built in declaration order on
 * the test's thread, so every player call is admitted. takeCalls swaps the log out, so each
 * expectation sees only one step's calls. Parameter tables cover the choice by extension and the
 * Next and Previous rules.
 */
#include "audio/player/c_audio_play.h"

#include "audio/player/tests/recording_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using audio::ChannelHandle;
using audio::testing::RecordingEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A player on a recording engine; the end callbacks it registers are counted.
class PlayerTest : public ::testing::Test {
protected:
    // The calls made since the last look, and a fresh log for the next step.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> calls;
        // Swapping hands back the log and leaves engine.calls empty for the next step.
        calls.swap(engine.calls);
        return calls;
    }

    RecordingEngine engine;
    audio::TraceLog trace{[](std::string_view) {}};
    // Made on the test's thread, so every call below passes admits; the trace sink above discards
    // any line.
    const audio::OwnerThread owner{trace};
    std::vector<ChannelHandle> ended;
    // Declared last so engine and owner, which the player keeps references to, are built before it
    // and destroyed after it; the callback records each channel reported ended.
    CAudioPlay player{engine, owner, [this](ChannelHandle channel) { ended.push_back(channel); }};
};

TEST_F(PlayerTest, NewPlayerHasTheInitialFieldsAndCallsNothing) {
    EXPECT_EQ(player.GetVolume(), 50);
    EXPECT_EQ(player.GetLoop(), 0);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.heldChannel(), 0u);
    // Without a sound or a channel the engine is not asked at all.
    EXPECT_EQ(player.GetPosition(), 0u);
    EXPECT_EQ(player.GetLength(), 0u);
    player.Stop();
    player.Pause();
    player.Resume();
    player.SetPosition(100);
    player.ReleaseSound();
    EXPECT_FALSE(player.LoadCurrent());
    // Each call above stops at a zero sound or channel before reaching the engine.
    EXPECT_THAT(engine.calls, IsEmpty());
}

TEST_F(PlayerTest, PlayStopsFirstThenLoadsAndStartsAtTheStoredVolume) {
    player.Play("first.wav");
    // The first sound and channel are both handle 1 here, and the default volume 50 reaches the
    // channel as gain 0.5.
    EXPECT_THAT(takeCalls(),
                ElementsAre("createSound first.wav", "playSound 1 paused", "setChannelVolume 1 0.5",
                            "setChannelEndCallback 1", "setChannelPaused 1 off"));
    EXPECT_TRUE(player.IsPlaying());

    player.Play("second.ogg");
    // The second Play stops channel 1 and releases sound 1 before loading; the .ogg is streamed
    // and gets sound 2 on channel 2.
    EXPECT_THAT(takeCalls(),
                ElementsAre("stopChannel 1", "releaseSound 1", "createStream second.ogg",
                            "playSound 2 paused", "setChannelVolume 2 0.5",
                            "setChannelEndCallback 2", "setChannelPaused 2 off"));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.heldChannel(), 2u);
}

// Regression: a channel started unpaused played a buffer or so at full level before
// the player's volume reached it (heard as a burst at volume 0). It starts paused and
// is let go only after its volume and end callback are set.
TEST_F(PlayerTest, AChannelIsLetGoOnlyOnceItsVolumeIsSet) {
    player.SetVolume(0);
    player.Play("quiet.wav");
    // Gain 0 reaches channel 1 while it is still paused; only the last call lets it sound.
    EXPECT_THAT(takeCalls(),
                ElementsAre("createSound quiet.wav", "playSound 1 paused", "setChannelVolume 1 0",
                            "setChannelEndCallback 1", "setChannelPaused 1 off"));
}

TEST_F(PlayerTest, PlayCurrentAndPlayListDoNotStopFirst) {
    player.AddFile("a.mp3");
    player.PlayCurrent();
    EXPECT_THAT(takeCalls(),
                ElementsAre("createStream a.mp3", "playSound 1 paused", "setChannelVolume 1 0.5",
                            "setChannelEndCallback 1", "setChannelPaused 1 off"));
    // PlayList goes through PlayCurrent: the sound is released and reloaded with no stopChannel.
    player.PlayList();
    EXPECT_THAT(takeCalls(), ElementsAre("releaseSound 1", "createStream a.mp3",
                                         "playSound 2 paused", "setChannelVolume 2 0.5",
                                         "setChannelEndCallback 2", "setChannelPaused 2 off"));
}

TEST_F(PlayerTest, StopKeepsTheChannelForTheCallsThatFollow) {
    player.Play("a.wav");
    takeCalls();
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    player.Pause();
    player.Resume();
    player.SetPosition(2500);
    player.SetVolume(80);
    // The stale channel is still passed to the engine; 1234 and 5678 are the recording engine's
    // answers.
    EXPECT_EQ(player.GetPosition(), 1234u);
    EXPECT_EQ(player.GetLength(), 5678u);
    EXPECT_THAT(takeCalls(),
                ElementsAre("stopChannel 1", "setChannelPaused 1 on", "setChannelPaused 1 off",
                            "setChannelPosition 1 2500", "setChannelVolume 1 0.8",
                            "channelPosition 1", "soundLength 1"));
    EXPECT_EQ(player.heldChannel(), 1u);
}

TEST_F(PlayerTest, PauseKeepsThePlayerPlaying) {
    player.Play("a.wav");
    player.Pause();
    // Pause only pauses the channel; the playing flag changes only at a start of playback or at
    // Stop.
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(PlayerTest, VolumeIsStoredAndPassedAsAnUnclampedGain) {
    player.SetVolume(150);
    EXPECT_EQ(player.GetVolume(), 150);
    EXPECT_THAT(takeCalls(), IsEmpty()) << "no channel yet";

    player.Play("a.wav");
    // 150 percent times 0.01 gives gain 1.5, passed on unclamped.
    EXPECT_EQ(engine.lastVolume, 1.5f);
    player.SetVolume(-20);
    // -20 percent gives about -0.2, hence the float comparison.
    EXPECT_FLOAT_EQ(engine.lastVolume, -0.2f);
    EXPECT_EQ(player.GetVolume(), -20);
    player.SetVolume(1000);
    EXPECT_EQ(engine.lastVolume, 10.0f);
}

TEST_F(PlayerTest, LoopIsStoredAndAnsweredAsZeroOrOne) {
    player.SetLoop(true);
    EXPECT_EQ(player.GetLoop(), 1);
    player.SetLoop(false);
    EXPECT_EQ(player.GetLoop(), 0);
}

struct ExtensionCase {
    const char* path;
    const char* expectedCall; // nullptr: the engine is not asked
};

class ExtensionTest : public PlayerTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(ExtensionTest, LoadFileChoosesByTheTextAfterTheLastDotCaseSensitively) {
    const ExtensionCase& row = GetParam();
    // A fresh player has no sound to release, so the log holds only the load call, or nothing.
    const bool loaded = player.LoadFile(row.path);
    if (row.expectedCall == nullptr) {
        EXPECT_FALSE(loaded);
        EXPECT_THAT(engine.calls, IsEmpty());
    } else {
        EXPECT_TRUE(loaded);
        EXPECT_THAT(engine.calls, ElementsAre(row.expectedCall));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExtensionTest,
    ::testing::Values(ExtensionCase{"/music/a.wav", "createSound /music/a.wav"},
                      ExtensionCase{"a.ogg", "createStream a.ogg"},
                      ExtensionCase{"a.mp3", "createStream a.mp3"},
                      ExtensionCase{"a.b.ogg", "createStream a.b.ogg"},
                      ExtensionCase{"song.ogg.wav", "createSound song.ogg.wav"},
                      // A path without '.' is its own extension.
                      ExtensionCase{"wav", "createSound wav"},
                      ExtensionCase{"ogg", "createStream ogg"},
                      ExtensionCase{"/music/wav/song", nullptr}, ExtensionCase{"A.MP3", nullptr},
                      ExtensionCase{"a.Wav", nullptr}, ExtensionCase{"a.flac", nullptr},
                      ExtensionCase{"a.wav.", nullptr}, ExtensionCase{"a.wav ", nullptr},
                      ExtensionCase{"", nullptr}));

TEST_F(PlayerTest, LoadFileReleasesTheOldSoundEvenWhenTheNewOneFails) {
    engine.missingFiles.insert("gone.wav");
    ASSERT_TRUE(player.LoadFile("a.wav"));
    EXPECT_FALSE(player.LoadFile("gone.wav"));
    EXPECT_FALSE(player.LoadFile("a.txt"));
    EXPECT_FALSE(player.LoadFile(nullptr));
    // After gone.wav fails no sound is held, so the .txt and null loads find nothing to release
    // and make no call.
    EXPECT_THAT(engine.calls,
                ElementsAre("createSound a.wav", "releaseSound 1", "createSound gone.wav"));
    // No sound is loaded, so the length is 0 without asking the engine.
    EXPECT_EQ(player.GetLength(), 0u);
}

TEST_F(PlayerTest, PlayOfAFileThatDoesNotLoadStopsAndStartsNothing) {
    engine.missingFiles.insert("gone.mp3");
    player.Play("a.wav");
    takeCalls();
    player.Play("gone.mp3");
    // Play stops first, then LoadFile releases sound 1; the failed stream leaves no sound, so
    // nothing starts and playing stays false from the Stop.
    EXPECT_THAT(takeCalls(),
                ElementsAre("stopChannel 1", "releaseSound 1", "createStream gone.mp3"));
    EXPECT_FALSE(player.IsPlaying());
    player.Play("A.WAV");
    // "A.WAV" is not tried, so only the stop of the kept channel 1 shows.
    EXPECT_THAT(takeCalls(), ElementsAre("stopChannel 1"));
}

TEST_F(PlayerTest, NoFreeChannelLeavesPlayingAsItWas) {
    player.AddFile("a.wav");
    player.PlayCurrent();
    ASSERT_TRUE(player.IsPlaying());
    // With channelsBusy the recording engine gives no channel, so startPlayback does nothing after
    // playSound.
    engine.channelsBusy = true;
    takeCalls();
    player.PlayCurrent();
    EXPECT_THAT(takeCalls(),
                ElementsAre("releaseSound 1", "createSound a.wav", "playSound 2 paused"));
    // playing is set only when a channel is obtained and cleared only by Stop, so the earlier true
    // stays while the held channel is now 0.
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.heldChannel(), 0u);

    player.Play("b.wav");
    // Play's own Stop clears the flag even though no channel is held.
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(PlayerTest, PlayCurrentWhilePlayingReleasesAndPlaysTheCurrentEntryWithoutStop) {
    player.AddFile("a.wav");
    player.AddFile("b.wav");
    player.Play("single.wav");
    takeCalls();
    player.PlayCurrent();
    EXPECT_THAT(takeCalls(), ElementsAre("releaseSound 1", "createSound a.wav",
                                         "playSound 2 paused", "setChannelVolume 2 0.5",
                                         "setChannelEndCallback 2", "setChannelPaused 2 off"));
    EXPECT_TRUE(player.IsPlaying());

    // The current entry fails now: the old sound is gone, yet the player still
    // answers that it plays.
    engine.missingFiles.insert("a.wav");
    player.PlayCurrent();
    // The failed load still released sound 2 first; PlayCurrent has no Stop, so playing keeps its
    // earlier true.
    EXPECT_THAT(takeCalls(), ElementsAre("releaseSound 2", "createSound a.wav"));
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(PlayerTest, DestructorReleasesTheSoundWithoutStoppingTheChannel) {
    {
        CAudioPlay doomed(engine, owner, nullptr);
        doomed.Play("a.wav");
        takeCalls();
    }
    // The destructor releases without a stopChannel; an empty player makes no call at all.
    EXPECT_THAT(takeCalls(), ElementsAre("releaseSound 1"));
    { CAudioPlay empty(engine, owner, nullptr); }
    EXPECT_THAT(engine.calls, IsEmpty());
}

TEST_F(PlayerTest, TheEndCallbackRegisteredOnTheChannelIsTheOneHandedIn) {
    player.Play("a.wav");
    // finishChannel marks channel 1 ended; the callback runs only inside update(), where the
    // engine reports ends.
    engine.finishChannel(engine.lastChannel());
    engine.update();
    EXPECT_THAT(ended, ElementsAre(1u));
}

// ---- the play list ----

TEST_F(PlayerTest, AddFileMakesTheFirstEntryCurrentAndLeavesItThere) {
    player.AddFile("a.wav");
    player.AddFile("b.wav");
    player.PlayCurrent();
    // The second AddFile leaves the index at 0, so a.wav loads.
    EXPECT_EQ(engine.calls.front(), "createSound a.wav");
}

TEST_F(PlayerTest, AddFileRefusesPathsThatDoNotFitAnEntry) {
    // 511 characters plus the terminator fill a 512-byte entry exactly; 512 do not.
    const std::string longest(511, 'x');
    const std::string tooLong(512, 'x');
    player.AddFile(tooLong.c_str());
    player.AddFile(nullptr);
    EXPECT_FALSE(player.LoadCurrent()) << "nothing added, no current entry";
    EXPECT_THAT(engine.calls, IsEmpty());

    // Four x's give way to ".wav", keeping 511 bytes with an extension that loads.
    player.AddFile((longest.substr(4) + ".wav").c_str());
    ASSERT_TRUE(player.LoadCurrent());
    EXPECT_THAT(engine.calls, ElementsAre("createSound " + longest.substr(4) + ".wav"));
}

TEST_F(PlayerTest, RemoveFileRemovesEveryEqualEntryAndKeepsTheIndex) {
    for (const char* path : {"a.wav", "b.wav", "c.wav", "c.wav"}) {
        player.AddFile(path);
    }
    // Each Next plays the entry it moves to, so sounds and channels 1 to 3 are used by index 3.
    player.Next();
    player.Next();
    player.Next(); // entry 3, the second c.wav
    takeCalls();
    // Both c.wav entries go, leaving a.wav and b.wav; the case-different and null removals change
    // nothing, and the index stays 3.
    player.RemoveFile("c.wav");
    player.RemoveFile("C.wav");
    player.RemoveFile(nullptr);
    // Index 3 of two entries: nothing is current.
    player.PlayCurrent();
    // LoadCurrent refuses index 3 before releasing anything, so sound 3 is still held.
    EXPECT_THAT(takeCalls(), IsEmpty());
    // Next wraps it back: (3 + 1) mod 2 = 0.
    player.Next();
    // Sound 3 is released and a.wav loads as sound 4 on channel 4.
    EXPECT_THAT(takeCalls(), ElementsAre("releaseSound 3", "createSound a.wav",
                                         "playSound 4 paused", "setChannelVolume 4 0.5",
                                         "setChannelEndCallback 4", "setChannelPaused 4 off"));
    player.Next();
    // at(1) skips the release of sound 4 to reach the load of index 1.
    EXPECT_EQ(takeCalls().at(1), "createSound b.wav");
}

// Next and Previous as a table: a list of `entries` files named 0.wav, 1.wav, ...
// whose current entry is `start`, and what one step does.
enum class Step { next, previous };
struct StepCase {
    const char* name;
    Step step;
    int entries;
    int start;
    bool loop;
    const char* plays; // the entry loaded and played, or nullptr
    bool stops;        // the channel of an earlier Play is stopped
};

class StepTest : public PlayerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, MovesAsTheRulesSay) {
    const StepCase& row = GetParam();
    for (int entry = 0; entry < row.entries; ++entry) {
        player.AddFile((std::to_string(entry) + ".wav").c_str());
    }
    for (int entry = 0; entry < row.start; ++entry) {
        // Moves the index from 0 to start; loop is still off, and start is below entries in every
        // row, so no wrap happens here.
        player.Next();
    }
    player.SetLoop(row.loop);
    // A track is playing on channel 1 of its own, so a Stop shows in the log.
    player.Play("playing.wav");
    const ChannelHandle playingChannel = engine.lastChannel();
    takeCalls();

    row.step == Step::next ? player.Next() : player.Previous();

    std::vector<std::string> expected;
    if (row.stops) {
        expected.push_back("stopChannel " + std::to_string(playingChannel));
    }
    if (row.plays != nullptr) {
        const std::string channel = std::to_string(playingChannel + 1);
        // After a moving step the newest sound is the one just created, so the one released is
        // playing.wav's; the new channel is one past playingChannel. No row both stops and plays,
        // so this assignment never drops a stop.
        expected = {"releaseSound " + std::to_string(engine.lastSound() - 1),
                    std::string("createSound ") + row.plays,
                    "playSound " + std::to_string(engine.lastSound()) + " paused",
                    "setChannelVolume " + channel + " 0.5",
                    "setChannelEndCallback " + channel,
                    "setChannelPaused " + channel + " off"};
    }
    EXPECT_EQ(engine.calls, expected);
    // A step that stops leaves playing false; any other keeps Play's true, even one that moves
    // nothing.
    EXPECT_EQ(player.IsPlaying(), !row.stops);
}

// Wrapping rows, traced: Next from 2 of 3 with loop gives (2 + 1) mod 3 = 0, so 0.wav; Previous
// from 0 of 3 gives (0 + 3 - 1) mod 3 = 2, so 2.wav, loop or not. Previous on a single entry stops
// because a count of 1 is checked before any move.
INSTANTIATE_TEST_SUITE_P(
    Rules, StepTest,
    ::testing::Values(
        StepCase{"NextOnEmptyListStops", Step::next, 0, 0, false, nullptr, true},
        StepCase{"NextMovesOn", Step::next, 3, 0, false, "1.wav", false},
        StepCase{"NextToTheLast", Step::next, 3, 1, false, "2.wav", false},
        StepCase{"NextOnTheLastWithoutLoopDoesNothing", Step::next, 3, 2, false, nullptr, false},
        StepCase{"NextOnTheLastWithLoopWraps", Step::next, 3, 2, true, "0.wav", false},
        StepCase{"NextOnASingleEntryWithLoopReplaysIt", Step::next, 1, 0, true, "0.wav", false},
        StepCase{"NextOnASingleEntryWithoutLoopDoesNothing", Step::next, 1, 0, false, nullptr,
                 false},
        StepCase{"PreviousOnASingleEntryStops", Step::previous, 1, 0, false, nullptr, true},
        StepCase{"PreviousOnASingleEntryStopsWithLoop", Step::previous, 1, 0, true, nullptr, true},
        StepCase{"PreviousOnEmptyListDoesNothing", Step::previous, 0, 0, false, nullptr, false},
        StepCase{"PreviousFromTheFirstWraps", Step::previous, 3, 0, false, "2.wav", false},
        StepCase{"PreviousFromTheFirstWrapsWithLoop", Step::previous, 3, 0, true, "2.wav", false},
        StepCase{"PreviousStepsBack", Step::previous, 3, 2, false, "1.wav", false}),
    [](const ::testing::TestParamInfo<StepCase>& row) { return std::string(row.param.name); });

} // namespace
