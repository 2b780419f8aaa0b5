/*
 * Ring buffer of interleaved output frames. push copies frames in at the tail, wrapping at the
 * storage's end. take hands out the oldest frames as spans pointing into that storage, without
 * copying. m_first and m_frames mark the filled region, and clear empties it without touching
 * samples.
 */
#include "audio/engine/frame_queue.h"

#include "audio/engine/output_format.h"

#include <algorithm>

namespace audio {

FrameQueue::FrameQueue(std::size_t capacityFrames)
    : m_samples(capacityFrames * kFrameSamples)
    , m_capacity(capacityFrames) {}

std::size_t FrameQueue::push(const float* frames, std::size_t count) {
    // Frames beyond the free space are dropped, and the return value says how many were kept.
    const std::size_t taken = std::min(count, freeFrames());
    std::size_t done = 0;
    while (done < taken) {
        const std::size_t end = (m_first + m_frames) % m_capacity;
        // A run stops at the storage's end. With capacity 8, first 6 and one frame held, pushing 4
        // writes 1 frame at 7, then 3 at 0.
        const std::size_t run = std::min(taken - done, m_capacity - end);
        std::copy_n(frames + done * kFrameSamples, run * kFrameSamples,
                    m_samples.begin() + static_cast<std::ptrdiff_t>(end * kFrameSamples));
        m_frames += run;
        done += run;
    }
    return taken;
}

std::size_t FrameQueue::take(std::size_t count, float gain, MixSource* sources) {
    count = std::min(count, m_frames);
    std::size_t written = 0;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t run = std::min(count - done, m_capacity - m_first);
        // Because count never exceeds capacity, the region wraps at most once, so sources needs
        // room for two entries.
        sources[written++] = MixSource{m_samples.data() + m_first * kFrameSamples, run, done, gain};
        m_first = (m_first + run) % m_capacity;
        m_frames -= run;
        done += run;
    }
    return written;
}

void FrameQueue::clear() {
    m_first = 0;
    m_frames = 0;
}

} // namespace audio
