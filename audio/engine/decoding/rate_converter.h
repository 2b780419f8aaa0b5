#pragma once

// Converts float stereo frames from a file's rate to kOutputRate through SDL's audio
// stream (which needs no SDL_Init). Holds only what was put and not yet taken, so the
// caller bounds its memory by putting a chunk at a time.

#include <cstddef>

struct _SDL_AudioStream;

namespace audio {

class RateConverter {
public:
    // inputRate in frames a second, > 0. Check valid() before use: SDL may refuse a
    // rate or run out of memory.
    explicit RateConverter(int inputRate);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    bool valid() const { return m_stream != nullptr; }

    // Queues frameCount interleaved stereo frames at the input rate; false when SDL
    // could not take them.
    bool put(const float* frames, std::size_t frameCount);
    // Marks the end of the input, so the frames the resampler still holds back come out.
    void finish();
    // Takes up to frameCount stereo frames at kOutputRate; answers how many.
    std::size_t take(float* frames, std::size_t frameCount);
    // Forgets everything queued, for a new start after a seek.
    void clear();

private:
    _SDL_AudioStream* m_stream;
};

} // namespace audio
