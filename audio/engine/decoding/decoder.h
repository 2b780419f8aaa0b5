#pragma once

// Reads an audio file as frames in the engine's output format (float, stereo,
// kOutputRate), whatever its own rate and channel count.
//
// Threads: one decoder is used by one thread at a time; different decoders may run at
// once. Nothing here touches the output device.

#include "audio/engine/sound_engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace audio {

class Decoder {
public:
    // Opens the file and checks that it holds audio that can be decoded. Refuses a
    // missing, empty, truncated or non-audio file with its result; decoder is then null.
    static EngineResult open(const std::string& path, std::unique_ptr<Decoder>& decoder);

    virtual ~Decoder() = default;

    // Length of the file's audio, in milliseconds.
    virtual std::uint32_t lengthMilliseconds() const = 0;
    // Length in output frames (at kOutputRate).
    virtual std::uint64_t lengthFrames() const = 0;

    // Fills up to frameCount frames (interleaved, kOutputChannels samples each) and
    // answers how many it wrote; fewer only at the end of the audio (or of a file cut
    // short, which reads as an end, not an error), 0 after it.
    virtual std::size_t read(float* frames, std::size_t frameCount) = 0;

    // Continues reading from this position; a position past the end reads as the end.
    // Lands within about 12 ms of the asked position (exact for wav).
    virtual EngineResult seek(std::uint32_t milliseconds) = 0;
};

} // namespace audio
