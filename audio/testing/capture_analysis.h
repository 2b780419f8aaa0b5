#pragma once

// What a disk-driver capture (see readDiskCapture) sounds like: where sound starts and
// ends, how long it falls silent, and at what pitch. Frames are counted from the
// capture's start; samples are interleaved stereo int16. Levels are fractions of full
// scale, as peakLevel's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace audio::testing {

using Capture = std::vector<std::int16_t>;

std::size_t captureFrames(const Capture& samples);

// The first frame from `fromFrame` on with a sample of either side louder than
// `threshold`; nothing when there is none.
std::optional<std::size_t> firstSoundFrame(const Capture& samples, double threshold,
                                           std::size_t fromFrame = 0);
// The last frame with a sample louder than `threshold`; nothing when there is none.
std::optional<std::size_t> lastSoundFrame(const Capture& samples, double threshold);

// Frames [first, first + frames) of a capture.
struct FrameSpan {
    std::size_t first = 0;
    std::size_t frames = 0;
    std::size_t end() const { return first + frames; }
};

// From the first to the last frame louder than `threshold` (both included): where a
// sound played; nothing when the capture is silent.
std::optional<FrameSpan> soundSpan(const Capture& samples, double threshold);

// The longest run of frames in [firstFrame, firstFrame + frameCount) with no sample
// louder than `threshold`.
std::size_t longestSilence(const Capture& samples, double threshold, std::size_t firstFrame,
                           std::size_t frameCount);

// The frequency in Hz of the left side over the frames, from how often it changes
// sign: for a steady tone well above frameCount's reciprocal, its pitch. 0 for fewer
// than two frames.
double zeroCrossingFrequency(const Capture& samples, std::size_t firstFrame,
                             std::size_t frameCount);

// Converts between frames of a capture and milliseconds at the output rate.
double framesToMs(std::size_t frames);

} // namespace audio::testing
