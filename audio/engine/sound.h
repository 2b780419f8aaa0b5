#pragma once

// A sound made from a file: decoded whole into memory, or streamed, where each play
// decodes the file anew.

#include "audio/engine/channel.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace audio {

struct Sound {
    std::string path;
    DecodedFrames memory; // null for a stream
    std::uint32_t lengthMilliseconds = 0;
};

// Decodes the file whole, or when it is longer than `decodedSizeCap` bytes of float
// stereo frames (or its header claims so) makes it a stream, so a lying header is
// never allocated. Answers ok or the decoder's refusal (fileNotFound, unreadableFile,
// unsupportedFormat); `sound` is then unchanged.
EngineResult loadSound(const std::string& path, std::size_t decodedSizeCap, Sound& sound);

// Checks that the file opens as audio and learns its length, for a stream. Answers ok
// or the decoder's refusal; `sound` is then unchanged.
EngineResult openStream(const std::string& path, Sound& sound);

} // namespace audio
