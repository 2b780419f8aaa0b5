/*
 * Tests PlayerRegistry against a RecordingEngine whose call log each test reads back, with a
 * RecordingPoster in place of the event queue that carries end-of-track notices. A test finishes a
 * channel on the engine and runs update, which fires that channel's end callback so the registry
 * posts the player's id. The test then hands the posted ids back through handleEndOfTrack and
 * reads in the engine log how the player reacted. Notices carry ids, not pointers or list
 * positions, so the tests check that ids stay unique and that deleted or stale players are passed
 * over.
 */
#include "audio/player/player_registry.h"

#include "audio/player/tests/recording_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using audio::PlayerId;
using audio::testing::RecordingEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Notices are kept until the test hands them back, as an event queue would.
class RecordingPoster : public audio::EndOfTrackPoster {
public:
    // Only records the id; nothing reaches the registry until deliver runs, so a test can change
    // the registry between posting and handling.
    void postEndOfTrack(PlayerId player) override { posted.push_back(player); }
    std::vector<PlayerId> posted;
};

class RegistryTest : public ::testing::Test {
protected:
    // Without a poster the registry drops ends, as WithoutAPosterEndsAreDropped shows, so the
    // other tests need this set before any track plays.
    RegistryTest() { registry.setEndOfTrackPoster(&poster); }
    // Runs before the members are destroyed, so the engine and the registry are still alive while
    // the leftover players are ended through destroy.
    ~RegistryTest() override {
        for (CAudioPlay* player : registry.players()) {
            IAudioPlay* doomed = player;
            registry.destroy(&doomed);
        }
    }

    // Runs the engine's update, then handles what it posted.
    void updateAndDeliver() {
        engine.update();
        deliver();
    }
    void deliver() {
        // Swapping the queue out first means a notice posted while another is handled waits for
        // the next deliver, rather than landing in the vector this loop is walking.
        std::vector<PlayerId> posted;
        posted.swap(poster.posted);
        for (PlayerId id : posted) {
            registry.handleEndOfTrack(id);
        }
    }
    // A player with entries a.wav, b.wav, c.wav playing the first.
    CAudioPlay* playingList() {
        CAudioPlay* player = registry.create();
        for (const char* path : {"a.wav", "b.wav", "c.wav"}) {
            player->AddFile(path);
        }
        player->PlayCurrent();
        return player;
    }

    RecordingEngine engine;
    RecordingPoster poster;
    audio::TraceLog trace{[](std::string_view) {}};
    audio::PlayerRegistry registry{engine, trace};
};

TEST_F(RegistryTest, PlayersAreListedInCreationOrderWithIdsNeverReused) {
    CAudioPlay* first = registry.create();
    CAudioPlay* second = registry.create();
    const PlayerId firstId = registry.idOf(first);
    const PlayerId secondId = registry.idOf(second);
    // Neither id may be 0, and they must differ, because the checks after first is destroyed
    // compare against both.
    ASSERT_NE(firstId, 0u);
    ASSERT_NE(firstId, secondId);
    IAudioPlay* doomed = first;
    registry.destroy(&doomed);
    CAudioPlay* third = registry.create();
    EXPECT_THAT(registry.players(), ElementsAre(second, third));
    EXPECT_EQ(registry.idOf(second), secondId);
    EXPECT_NE(registry.idOf(third), 0u);
    EXPECT_NE(registry.idOf(third), firstId) << "even where the allocator reuses the address";
    EXPECT_NE(registry.idOf(third), secondId);
}

TEST_F(RegistryTest, DestroyNullsThePointerAndIgnoresNulls) {
    IAudioPlay* player = registry.create();
    registry.destroy(&player);
    EXPECT_EQ(player, nullptr);
    EXPECT_THAT(registry.players(), IsEmpty());

    // A second destroy through the now-null pointer, and one given a null pointer-to-pointer, must
    // both do nothing.
    registry.destroy(&player); // a pointer to null
    registry.destroy(nullptr);
    EXPECT_EQ(player, nullptr);
}

TEST_F(RegistryTest, DestroyEndsAPlayerThatWasNeverListed) {
    const audio::OwnerThread owner{trace};
    // Made directly rather than through create, so the registry never listed it; destroy still
    // ends it, releasing its sound 1, and leaves the listed player in place.
    IAudioPlay* stray = new CAudioPlay(engine, owner, nullptr);
    stray->Play("a.wav");
    CAudioPlay* listed = registry.create();
    engine.calls.clear();
    registry.destroy(&stray);
    EXPECT_EQ(stray, nullptr);
    EXPECT_THAT(engine.calls, ElementsAre("releaseSound 1"));
    EXPECT_THAT(registry.players(), ElementsAre(listed));
}

TEST_F(RegistryTest, ANaturalEndMovesTheListOn) {
    CAudioPlay* player = playingList();
    // finishChannel only queues the end; nothing reacts until update fires the channel's callback.
    engine.finishChannel(player->heldChannel());
    engine.calls.clear();
    // Sound 1 and channel 1 belong to a.wav; the next entry gets sound 2 and channel 2, which
    // starts paused, receives its volume and end callback, and is then unpaused.
    updateAndDeliver();
    // Stop, then Next plays the second entry.
    EXPECT_THAT(engine.calls,
                ElementsAre("update", "stopChannel 1", "releaseSound 1", "createSound b.wav",
                            "playSound 2 paused", "setChannelVolume 2 0.5",
                            "setChannelEndCallback 2", "setChannelPaused 2 off"));
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(RegistryTest, TheEndOfAStoppedChannelDoesNotMoveTheListOn) {
    CAudioPlay* player = playingList();
    // After Stop the player is not playing, so when the stopped channel's end arrives there is
    // nothing to advance.
    player->Stop();
    engine.finishChannel(player->heldChannel());
    engine.calls.clear();
    updateAndDeliver();
    EXPECT_THAT(engine.calls, ElementsAre("update"));
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(RegistryTest, TheEndOfTheLastEntryLeavesThePlayerStopped) {
    CAudioPlay* player = playingList();
    // Three ends walk a.wav to b.wav, b.wav to c.wav, and then find no fourth entry after c.wav,
    // so the player stops.
    for (int track = 0; track < 3; ++track) {
        engine.finishChannel(player->heldChannel());
        updateAndDeliver();
    }
    EXPECT_FALSE(player->IsPlaying());
    engine.calls.clear();
    // The stopped last track's channel ends once more; the handler must not restart the list.
    engine.finishChannel(player->heldChannel());
    updateAndDeliver();
    EXPECT_THAT(engine.calls, ElementsAre("update")) << "the stopped last track stays stopped";
}

TEST_F(RegistryTest, ASingleFilePlayedAloneStopsAtItsEnd) {
    CAudioPlay* player = registry.create();
    player->Play("alone.ogg");
    engine.finishChannel(player->heldChannel());
    engine.calls.clear();
    updateAndDeliver();
    // Stop by the handler, then Next on the empty list stops once more.
    EXPECT_THAT(engine.calls, ElementsAre("update", "stopChannel 1", "stopChannel 1"));
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(RegistryTest, TheFirstPlayingHolderOfTheChannelGetsTheNotice) {
    // Created first, so it comes first in the list, but it is not playing; the notice must pass it
    // over and name the second player.
    CAudioPlay* idle = registry.create();
    CAudioPlay* player = playingList();
    engine.finishChannel(player->heldChannel());
    engine.update();
    EXPECT_THAT(poster.posted, ElementsAre(registry.idOf(player)));
    EXPECT_FALSE(idle->IsPlaying());
}

TEST_F(RegistryTest, WithoutAPosterEndsAreDropped) {
    CAudioPlay* player = playingList();
    registry.setEndOfTrackPoster(nullptr);
    engine.finishChannel(player->heldChannel());
    engine.calls.clear();
    // Plain update with no deliver: with no poster the end callback posts nothing, and the player
    // keeps playing.
    engine.update();
    EXPECT_THAT(engine.calls, ElementsAre("update"));
    EXPECT_TRUE(player->IsPlaying());
}

// Regression: a notice that names its player by position in the list reaches the
// wrong player when an earlier player is deleted before the notice is handled.
TEST_F(RegistryTest, ANoticeReachesItsPlayerAfterAnEarlierPlayerWasDeleted) {
    CAudioPlay* first = playingList();
    CAudioPlay* second = playingList();
    CAudioPlay* third = playingList();
    // Each player from playingList has its own sound and channel, so finishing the second player's
    // channel posts only the second player's id.
    const audio::ChannelHandle secondChannel = second->heldChannel();
    engine.finishChannel(secondChannel);
    engine.update();
    ASSERT_THAT(poster.posted, ElementsAre(registry.idOf(second)));
    ASSERT_EQ(registry.players().at(1), second);

    IAudioPlay* doomed = first;
    registry.destroy(&doomed);
    // The position the notice would have carried now holds another player.
    EXPECT_EQ(registry.players().at(1), third);

    const audio::ChannelHandle thirdChannel = third->heldChannel();
    engine.calls.clear();
    deliver();
    // Stopping the second player's channel, then creating its next entry b.wav, shows the notice
    // reached the second player by its id.
    EXPECT_EQ(engine.calls.at(0), "stopChannel " + std::to_string(secondChannel));
    EXPECT_EQ(engine.calls.at(2), "createSound b.wav");
    EXPECT_EQ(third->heldChannel(), thirdChannel) << "the third player was left alone";
    EXPECT_TRUE(third->IsPlaying());
}

TEST_F(RegistryTest, ANoticeForADeletedPlayerIsIgnored) {
    IAudioPlay* player = playingList();
    // The cast is there because heldChannel is called through CAudioPlay.
    engine.finishChannel(static_cast<CAudioPlay*>(player)->heldChannel());
    engine.update();
    ASSERT_EQ(poster.posted.size(), 1u);
    // The id still queued now names no player, so delivering it must ask nothing of the engine.
    registry.destroy(&player);
    engine.calls.clear();
    deliver();
    EXPECT_THAT(engine.calls, IsEmpty());
}

// Regression: PlayCurrent while a track plays must not skip the new track when the
// old channel's end is reported (the engine releases it silently, but an old handle
// matching a new play would advance the list).
TEST_F(RegistryTest, PlayCurrentWhilePlayingIsNotSkippedByTheOldChannelsEnd) {
    CAudioPlay* player = playingList();
    const audio::ChannelHandle oldChannel = player->heldChannel();
    engine.calls.clear();
    // Restarting the current entry releases sound 1 and plays a.wav anew on channel 2, without
    // stopping channel 1.
    player->PlayCurrent();
    EXPECT_THAT(engine.calls, ElementsAre("releaseSound 1", "createSound a.wav",
                                          "playSound 2 paused", "setChannelVolume 2 0.5",
                                          "setChannelEndCallback 2", "setChannelPaused 2 off"));
    // The recording engine still holds channel 1's callback, so this end is delivered; the
    // registry must notice that the player now holds channel 2.
    engine.finishChannel(oldChannel);
    engine.calls.clear();
    updateAndDeliver();
    EXPECT_THAT(engine.calls, ElementsAre("update"));
    EXPECT_TRUE(player->IsPlaying());

    // The new channel's own end moves on to b.wav, not further.
    engine.finishChannel(player->heldChannel());
    engine.calls.clear();
    updateAndDeliver();
    EXPECT_THAT(engine.calls, ::testing::Contains("createSound b.wav"));
}

} // namespace
