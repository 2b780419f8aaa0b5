#pragma once

// The one format the engine mixes and plays in: every file is converted to it as it
// is decoded, so the mixer only ever adds frames of the same kind.

#include <cstddef>
#include <cstdint>

namespace audio {

inline constexpr int kOutputRate = 44100; // frames a second
inline constexpr int kOutputChannels = 2; // interleaved left, right
inline constexpr std::size_t kFrameSamples = kOutputChannels;

constexpr std::uint64_t framesToMilliseconds(std::uint64_t frames) {
    return frames * 1000 / kOutputRate;
}
constexpr std::uint64_t millisecondsToFrames(std::uint64_t milliseconds) {
    return milliseconds * kOutputRate / 1000;
}

} // namespace audio
