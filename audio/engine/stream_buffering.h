#pragma once

// How far ahead streams are decoded, in output frames.

#include <cstddef>

namespace audio {

// A stream channel's queue: about 0.74 s, far more than the feeder's poll and the
// device's buffer, so a busy machine does not starve the callback.
inline constexpr std::size_t kStreamQueueFrames = 32768;
// The most the feeder decodes for one stream in one go.
inline constexpr std::size_t kFeedChunkFrames = 4096;
// A queue is topped up once it has room for at least this.
inline constexpr std::size_t kFeedMinimumFrames = 2048;

} // namespace audio
