/*
 * Finds where sound lies in an interleaved int16 capture by testing whole frames against a
 * fraction of full scale. The private helper loud is shared by the first and last searches, the
 * span and the silence count, so all of them agree on what is loud. The pitch estimate reads only
 * the first sample of each frame.
 */
#include "audio/testing/capture_analysis.h"

#include "audio/engine/output_format.h"

#include <algorithm>
#include <cstdlib>

namespace audio::testing {
namespace {

// The frame must lie wholly inside the capture; every caller keeps frame below captureFrames.
// Dividing by 32768 maps -32768 to exactly 1.0.
bool loud(const Capture& samples, std::size_t frame, double threshold) {
    const std::size_t first = frame * kFrameSamples;
    return std::any_of(samples.begin() + static_cast<std::ptrdiff_t>(first),
                       samples.begin() + static_cast<std::ptrdiff_t>(first + kFrameSamples),
                       [threshold](std::int16_t sample) {
                           return std::abs(static_cast<int>(sample)) / 32768.0 > threshold;
                       });
}

} // namespace

std::size_t captureFrames(const Capture& samples) {
    // Integer division drops a trailing partial frame, so loud never reads past the end.
    return samples.size() / kFrameSamples;
}

std::optional<std::size_t> firstSoundFrame(const Capture& samples, double threshold,
                                           std::size_t fromFrame) {
    for (std::size_t frame = fromFrame; frame < captureFrames(samples); ++frame) {
        if (loud(samples, frame, threshold)) {
            return frame;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> lastSoundFrame(const Capture& samples, double threshold) {
    // Counts down from the frame count and tests frame - 1, so the unsigned index never wraps; an
    // empty capture returns nothing.
    for (std::size_t frame = captureFrames(samples); frame > 0; --frame) {
        if (loud(samples, frame - 1, threshold)) {
            return frame - 1;
        }
    }
    return std::nullopt;
}

std::optional<FrameSpan> soundSpan(const Capture& samples, double threshold) {
    const std::optional<std::size_t> first = firstSoundFrame(samples, threshold);
    const std::optional<std::size_t> last = lastSoundFrame(samples, threshold);
    if (!first || !last) {
        return std::nullopt;
    }
    // Loud frames 3 to 7 give first 3 and frames 7 + 1 - 3 = 5.
    return FrameSpan{*first, *last + 1 - *first};
}

std::size_t longestSilence(const Capture& samples, double threshold, std::size_t firstFrame,
                           std::size_t frameCount) {
    // Clamped so a range past the end stops at the last whole frame; a start beyond it yields 0.
    const std::size_t end = std::min(captureFrames(samples), firstFrame + frameCount);
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t frame = firstFrame; frame < end; ++frame) {
        // A loud frame resets the run, so only unbroken quiet counts.
        run = loud(samples, frame, threshold) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

double zeroCrossingFrequency(const Capture& samples, std::size_t firstFrame,
                             std::size_t frameCount) {
    const std::size_t end = std::min(captureFrames(samples), firstFrame + frameCount);
    // At least two frames are needed to compare one pair of signs.
    if (end < firstFrame + 2) {
        return 0.0;
    }
    std::size_t crossings = 0;
    // Zero counts as positive. For example, 44 crossings over intervals lasting 0.1 s give 22
    // periods, which is 220 Hz.
    bool positive = samples[firstFrame * kFrameSamples] >= 0;
    for (std::size_t frame = firstFrame + 1; frame < end; ++frame) {
        const bool now = samples[frame * kFrameSamples] >= 0;
        crossings += now != positive ? 1 : 0;
        positive = now;
    }
    // Two crossings a period.
    return crossings / 2.0 * kOutputRate / static_cast<double>(end - firstFrame - 1);
}

double framesToMs(std::size_t frames) {
    return frames * 1000.0 / kOutputRate;
}

} // namespace audio::testing
