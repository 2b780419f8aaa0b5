/*
 * Wraps one SDL audio stream that takes float stereo at the input rate and gives float stereo at
 * kOutputRate, both in the system's byte order. The caller puts chunks in and takes converted
 * frames out. It calls finish() when the input ends and clear() on a seek.
 */
#include "audio/engine/decoding/rate_converter.h"

#include "audio/engine/output_format.h"

#include <algorithm>

#include <SDL_audio.h>

namespace audio {
namespace {

constexpr std::size_t kFrameBytes = kFrameSamples * sizeof(float);
// Caps one take at 1<<20 frames so that the byte count fits SDL's int.
constexpr std::size_t kMostFramesATake = 1 << 20;

} // namespace

RateConverter::RateConverter(int inputRate)
    : m_stream(SDL_NewAudioStream(AUDIO_F32SYS, kOutputChannels, inputRate, AUDIO_F32SYS,
                                  kOutputChannels, kOutputRate)) {}

RateConverter::~RateConverter() {
    if (m_stream != nullptr) {
        SDL_FreeAudioStream(m_stream);
    }
}

bool RateConverter::put(const float* frames, std::size_t frameCount) {
    return SDL_AudioStreamPut(m_stream, frames, static_cast<int>(frameCount * kFrameBytes)) == 0;
}

void RateConverter::finish() {
    SDL_AudioStreamFlush(m_stream);
}

std::size_t RateConverter::take(float* frames, std::size_t frameCount) {
    // SDL counts bytes in an int.
    const std::size_t bytes = std::min(frameCount, kMostFramesATake) * kFrameBytes;
    const int got = SDL_AudioStreamGet(m_stream, frames, static_cast<int>(bytes));
    // A negative answer from SDL reads as 0 frames; bytes are divided down to whole frames.
    return got > 0 ? static_cast<std::size_t>(got) / kFrameBytes : 0;
}

void RateConverter::clear() {
    SDL_AudioStreamClear(m_stream);
}

} // namespace audio
