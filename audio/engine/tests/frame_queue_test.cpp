/*
 * Checks FrameQueue as a fixed ring of stereo frames. push copies in up to the free room and
 * answers how many frames it took. take describes the queued frames as MixSource pieces pointing
 * into the ring: one piece, or two when the frames wrap past the ring's end. Samples count up from
 * a start value, so order is checked exactly.
 */
#include "audio/engine/frame_queue.h"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace audio {
namespace {

std::vector<float> framesFrom(float first, std::size_t count) {
    std::vector<float> samples(count * 2);
    // Frame k of framesFrom(f, n) holds samples f+2k and f+2k+1.
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

// The samples the sources describe, in output order.
std::vector<float> described(const MixSource* sources, std::size_t count) {
    std::vector<float> samples;
    for (std::size_t i = 0; i < count; ++i) {
        samples.insert(samples.end(), sources[i].samples,
                       sources[i].samples + sources[i].frames * 2);
    }
    return samples;
}

TEST(FrameQueue, TakesNoMoreThanItsRoom) {
    FrameQueue queue(4);
    const std::vector<float> frames = framesFrom(0, 6);
    EXPECT_EQ(queue.push(frames.data(), 6), 4u);
    EXPECT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue.freeFrames(), 0u);
    EXPECT_EQ(queue.push(frames.data(), 1), 0u);
}

TEST(FrameQueue, HandsOutFramesInOrderAcrossTheWrap) {
    FrameQueue queue(4);
    const std::vector<float> first = framesFrom(0, 3);
    queue.push(first.data(), 3);
    MixSource sources[2];
    // Two of the three queued frames are taken from the ring's start, so one piece covers them.
    ASSERT_EQ(queue.take(2, 0.5f, sources), 1u);
    EXPECT_EQ(described(sources, 1), framesFrom(0, 2));
    EXPECT_EQ(sources[0].gain, 0.5f);

    // The read point is at slot 2 and the write point at slot 3 of 4, so these frames fill slot 3
    // and then slots 0 and 1. The four queued frames are frame 2 of `first` (samples 4 and 5)
    // followed by samples 6 to 11, hence framesFrom(4, 4).
    const std::vector<float> second = framesFrom(6, 3); // wraps past the end
    EXPECT_EQ(queue.push(second.data(), 3), 3u);
    ASSERT_EQ(queue.take(10, 1.0f, sources), 2u);
    EXPECT_EQ(sources[0].firstFrame, 0u);
    // The second piece starts in the output where the first one stops.
    EXPECT_EQ(sources[1].firstFrame, sources[0].frames);
    EXPECT_EQ(described(sources, 2), framesFrom(4, 4));
    EXPECT_EQ(queue.size(), 0u);
}

TEST(FrameQueue, ClearDropsEverything) {
    FrameQueue queue(4);
    const std::vector<float> frames = framesFrom(0, 3);
    queue.push(frames.data(), 3);
    queue.clear();
    MixSource sources[2];
    EXPECT_EQ(queue.take(3, 1.0f, sources), 0u);
    EXPECT_EQ(queue.freeFrames(), 4u);
}

} // namespace
} // namespace audio
