#pragma once

// Reads an audio file as frames in the engine's output format (float, stereo,
// kOutputRate), whatever its own rate and channel count.
//
// Any file libsndfile reads (wav, flac, ogg vorbis or opus, mp3...) of 1 to 8 channels
// at 1000 to 384000 frames a second. Mono goes to both sides; wider files are mixed
// down (see stereo_mix.h). Samples past full scale are clipped. Memory stays at a few
// chunks of the file whatever its header claims.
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
    // Opens the file and checks that it holds audio that can be decoded; decoder is
    // null on any failure. Results:
    //   ok
    //   fileNotFound       nothing at path (or a part of it is no folder)
    //   unreadableFile     a folder or device, no permission, an empty file, a header
    //                      cut short or broken (libsndfile's "malformed", which covers a
    //                      wav header with no channels or a rate of 0)
    //   unsupportedFormat  bytes libsndfile takes for no format, an encoding it cannot
    //                      decode, or channels or rate outside the ranges above
    static EngineResult open(const std::string& path, std::unique_ptr<Decoder>& decoder);

    virtual ~Decoder() = default;

    // Length of the file's audio, in milliseconds, from the frame count libsndfile
    // reports at the file's own rate. 0 when it is unknown: libsndfile cannot tell (an
    // ogg whose last page is gone) or the claim is past a week. A file cut short may
    // read fewer frames than its length says (an mp3 keeps its header's claim).
    virtual std::uint32_t lengthMilliseconds() const = 0;
    // The same length in output frames (at kOutputRate); 0 when unknown.
    virtual std::uint64_t lengthFrames() const = 0;

    // Fills up to frameCount frames (interleaved, kOutputChannels samples each) and
    // answers how many it wrote; fewer only at the end of the audio (or of a file cut
    // short, which reads as an end, not an error), 0 after it.
    virtual std::size_t read(float* frames, std::size_t frameCount) = 0;

    // Continues reading from this position; a position past the end reads as the end,
    // until a seek back. Lands within a few output frames for wav, flac and mp3 (an mp3
    // seek decodes up to 16,384 frames before the position to get there) and within
    // about 12 ms for ogg. The first few frames after a seek in a file not at
    // kOutputRate fade in from silence (the resampler starts afresh). Answers ok.
    virtual EngineResult seek(std::uint32_t milliseconds) = 0;
};

} // namespace audio
