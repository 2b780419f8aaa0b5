#pragma once

// A fixed-size first-in first-out store of stereo float frames: a stream's decoder
// fills it ahead, the audio callback takes from it. It never allocates after
// construction, so taking frames is safe in the callback. Not synchronised: its owner
// guards it.

#include <cstddef>
#include <vector>

#include "audio/engine/mixer.h"

namespace audio {

class FrameQueue {
public:
    FrameQueue() = default;
    // Room for `capacityFrames` frames, allocated now.
    explicit FrameQueue(std::size_t capacityFrames);

    std::size_t size() const { return m_frames; }
    std::size_t freeFrames() const { return m_capacity - m_frames; }

    // Appends up to freeFrames() of `count` frames; answers how many it took.
    std::size_t push(const float* frames, std::size_t count);

    // Describes the first `count` (at most size()) queued frames as at most two mixer
    // sources placed from output frame 0, into `sources` (which has room for two),
    // then drops them from the queue. The described samples stay valid until the next
    // push. Answers how many sources it wrote.
    std::size_t take(std::size_t count, float gain, MixSource* sources);

    void clear();

private:
    std::vector<float> m_samples;
    std::size_t m_capacity = 0; // frames
    std::size_t m_first = 0;    // frame index of the oldest queued frame
    std::size_t m_frames = 0;   // queued
};

} // namespace audio
