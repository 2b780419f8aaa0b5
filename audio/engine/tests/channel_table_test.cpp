/*
 * Tests ChannelTable on its own, with no device or feeder thread. Each test builds channels by
 * hand and mixes into a small int16 buffer. It stands in for the feeder by calling
 * collectFeedRequests and deliver itself, then reads the outcome through position and
 * collectEnded. Every sample is the constant kLevel, so each mixed frame is either kHeard or
 * silent. Counting heard frames therefore shows how far a channel got in one mix.
 */
#include "audio/engine/channel_table.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace audio {
namespace {

constexpr float kLevel = 0.5f; // every sample of the test sounds
// kLevel at gain 1 converted to int16: 0.5 * 32767 rounds to 16384, the same value the mixer test
// expects for 0.5.
constexpr std::int16_t kHeard = 16384;

Channel memoryChannel(ChannelHandle handle, std::size_t frames) {
    Channel channel;
    channel.handle = handle;
    channel.sound = 1;
    // Two interleaved samples per frame, all kLevel, so a 10-frame sound is 20 floats.
    channel.memory = std::make_shared<const std::vector<float>>(frames * 2, kLevel);
    return channel;
}

Channel streamChannel(ChannelHandle handle) {
    Channel channel;
    channel.handle = handle;
    channel.sound = 2;
    // The stream's queue holds 64 frames and starts empty, so nothing sounds until a test delivers
    // decoded frames into it.
    channel.stream = std::make_shared<StreamDecoder>();
    channel.queue = FrameQueue(64);
    return channel;
}

// Mixes `frames` frames and answers how many of them were heard (at kLevel).
std::size_t heardFrames(ChannelTable& table, std::size_t frames) {
    // Two samples per frame, so one mix call plays exactly `frames` frames.
    std::vector<std::int16_t> output(frames * 2);
    table.mix(output);
    std::size_t heard = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Only each frame's left sample is checked, and only an exact kHeard counts, so a frame
        // played at any other gain reads as not heard.
        heard += output[frame * 2] == kHeard ? 1 : 0;
    }
    return heard;
}

std::uint64_t positionOf(ChannelTable& table, ChannelHandle channel) {
    std::uint64_t frame = 0;
    // EXPECT rather than ASSERT so the helper can still return a value; a refused handle leaves
    // frame at 0 and fails the test.
    EXPECT_TRUE(table.position(channel, frame));
    return frame;
}

TEST(ChannelTable, AMemoryChannelPlaysToItsEndAndIsReportedOnce) {
    ChannelTable table(2);
    ASSERT_TRUE(table.start(memoryChannel(7, 10)));
    int ends = 0;
    ASSERT_TRUE(table.setEndCallback(7, [&ends](ChannelHandle) { ++ends; }));
    // The sound has 10 frames: this mix plays 6, the next plays the last 4 and leaves 2 output
    // frames silent.
    EXPECT_EQ(heardFrames(table, 6), 6u);
    // No end is reported while frames remain.
    EXPECT_TRUE(table.collectEnded().empty());
    EXPECT_EQ(heardFrames(table, 6), 4u);
    EXPECT_EQ(positionOf(table, 7), 10u);

    std::vector<EndedChannel> ended = table.collectEnded();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].channel, 7u);
    // collectEnded hands back the callback rather than calling it, so the test calls it the way a
    // caller outside the mix would.
    ended[0].onEnd(ended[0].channel);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(table.collectEnded().empty());
    std::uint64_t frame = 0;
    // Once its end has been collected, the handle no longer answers.
    EXPECT_FALSE(table.position(7, frame)); // stale once reported
}

TEST(ChannelTable, APausedChannelIsSilentAndKeepsItsPosition) {
    ChannelTable table(1);
    ASSERT_TRUE(table.start(memoryChannel(3, 100)));
    EXPECT_EQ(heardFrames(table, 10), 10u);
    ASSERT_TRUE(table.setPaused(3, true));
    EXPECT_EQ(heardFrames(table, 10), 0u);
    // The position stays at 10 while paused: the mix skips a paused channel instead of advancing
    // it silently.
    EXPECT_EQ(positionOf(table, 3), 10u);
    ASSERT_TRUE(table.setPaused(3, false));
    EXPECT_EQ(heardFrames(table, 10), 10u);
}

TEST(ChannelTable, AMemorySeekIsExactAndClampedToTheEnd) {
    ChannelTable table(1);
    ASSERT_TRUE(table.start(memoryChannel(3, 100)));
    ASSERT_TRUE(table.seek(3, 95, 0));
    // Seeking to 95 of 100 frames leaves 5 to hear in a 10-frame mix.
    EXPECT_EQ(heardFrames(table, 10), 5u);
    // A seek past the end is clamped to 100. The next mix hears nothing but reports the end once.
    ASSERT_TRUE(table.seek(3, 1000, 0));
    EXPECT_EQ(positionOf(table, 3), 100u);
    EXPECT_EQ(heardFrames(table, 10), 0u);
    EXPECT_EQ(table.collectEnded().size(), 1u);
}

TEST(ChannelTable, SlotsAreLimitedAndStoppedChannelsFreeThem) {
    ChannelTable table(2);
    EXPECT_TRUE(table.start(memoryChannel(1, 10)));
    EXPECT_TRUE(table.start(memoryChannel(2, 10)));
    // Both of the 2 slots are taken, so a third start is refused.
    EXPECT_FALSE(table.start(memoryChannel(3, 10)));
    EXPECT_TRUE(table.stop(1));
    EXPECT_FALSE(table.stop(1));
    EXPECT_TRUE(table.start(memoryChannel(3, 10)));
    // memoryChannel gives every channel sound 1, so this also stops channel 2, and setVolume on it
    // then fails.
    table.stopSound(1);
    EXPECT_FALSE(table.setVolume(2, 1.0f));
    EXPECT_TRUE(table.collectEnded().empty()); // stopped, not ended
}

TEST(ChannelTable, AStreamPlaysWhatTheFeederDeliveredAndWaitsWhenDry) {
    ChannelTable table(1);
    ASSERT_TRUE(table.start(streamChannel(5)));
    std::vector<FeedRequest> requests;
    // The empty stream asks for 32 frames, the second argument, with no seek. True means a stream
    // still has decoding to do.
    EXPECT_TRUE(table.collectFeedRequests(16, 32, requests));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].frames, 32u);
    EXPECT_FALSE(requests[0].seek);

    const std::vector<float> decoded(20 * 2, kLevel);
    table.deliver(requests[0], decoded.data(), 20, false);
    // 20 frames were delivered and 30 mixed: 20 are heard and 10 are silent.
    EXPECT_EQ(heardFrames(table, 30), 20u);
    // Run dry before the decoder's end: silence, the position waits for more.
    EXPECT_EQ(heardFrames(table, 10), 0u);
    // The position counts frames played, not frames mixed.
    EXPECT_EQ(positionOf(table, 5), 20u);
    EXPECT_TRUE(table.collectEnded().empty());

    // The last argument marks the decoder's end after these 5 frames.
    table.deliver(requests[0], decoded.data(), 5, true);
    // Decoded to its end: the feeder may sleep until woken.
    std::vector<FeedRequest> none;
    // False once no stream is left to decode, which lets the feeder go idle.
    EXPECT_FALSE(table.collectFeedRequests(16, 32, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(heardFrames(table, 10), 5u);
    EXPECT_EQ(table.collectEnded().size(), 1u);
}

// The mix that plays a channel's last frames says so, once, so its end can be handled
// at once; an end already reached, a pause, a stop or a stream run dry says nothing.
TEST(ChannelTable, MixAnswersWhetherAChannelReachedItsEndInIt) {
    // Channel 1 has 10 frames, channel 2 has 5 (paused), and stream 3 gets 8 decoded frames; each
    // mix below is 6 frames.
    ChannelTable table(3);
    ASSERT_TRUE(table.start(memoryChannel(1, 10)));
    ASSERT_TRUE(table.start(memoryChannel(2, 5)));
    ASSERT_TRUE(table.start(streamChannel(3)));
    ASSERT_TRUE(table.setPaused(2, true));
    std::vector<FeedRequest> requests;
    table.collectFeedRequests(16, 32, requests);
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<float> decoded(8 * 2, kLevel);
    table.deliver(requests[0], decoded.data(), 8, false);
    std::vector<std::int16_t> output(6 * 2);

    // Channel 1 plays 6 of 10 and the stream plays 6 of 8; nothing ends.
    EXPECT_FALSE(table.mix(output));
    // Channel 1 plays its last 4, and the stream plays 2 and then runs dry.
    EXPECT_TRUE(table.mix(output)) << "channel 1 played its last frames";
    EXPECT_FALSE(table.mix(output)) << "the stream ran dry, and channel 1 ended before";
    // Channel 1 has ended but its end is not yet collected, so stop still succeeds. This drops its
    // end report, which is why only 2 ends are collected below.
    ASSERT_TRUE(table.stop(1));
    // These 4 frames are marked as the decoder's end, so playing them ends the stream.
    table.deliver(requests[0], decoded.data(), 4, true);
    EXPECT_TRUE(table.mix(output)) << "the stream played its last frames";
    EXPECT_FALSE(table.mix(output));
    ASSERT_TRUE(table.setPaused(2, false));
    // Channel 2 plays all 5 of its frames inside the 6-frame mix.
    EXPECT_TRUE(table.mix(output)) << "channel 2, once let go";
    EXPECT_EQ(table.collectEnded().size(), 2u);
}

TEST(ChannelTable, AStreamSeekDropsQueuedAndLateFrames) {
    ChannelTable table(1);
    ASSERT_TRUE(table.start(streamChannel(5)));
    std::vector<FeedRequest> before;
    table.collectFeedRequests(16, 32, before);
    const std::vector<float> decoded(20 * 2, kLevel);
    table.deliver(before[0], decoded.data(), 10, false);

    // The position jumps to 44100 at once. The third argument, 1000, is what the next feed request
    // carries as its seek.
    ASSERT_TRUE(table.seek(5, 44100, 1000));
    EXPECT_EQ(positionOf(table, 5), 44100u);
    // Frames decoded before the seek arrive late: they are not played.
    table.deliver(before[0], decoded.data(), 10, false);
    EXPECT_EQ(heardFrames(table, 10), 0u);

    std::vector<FeedRequest> after;
    table.collectFeedRequests(16, 32, after);
    ASSERT_EQ(after.size(), 1u);
    ASSERT_TRUE(after[0].seek);
    EXPECT_EQ(*after[0].seek, 1000u);
    table.deliver(after[0], decoded.data(), 10, false);
    EXPECT_EQ(heardFrames(table, 10), 10u);
    // Playback resumes from the seek position: 44100 + 10 frames.
    EXPECT_EQ(positionOf(table, 5), 44110u);
    // The seek is carried out once.
    std::vector<FeedRequest> again;
    table.collectFeedRequests(16, 32, again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].seek);
}

} // namespace
} // namespace audio
