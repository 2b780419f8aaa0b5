#pragma once

// The WAV file --wav writes: 16-bit stereo PCM at the engine's output rate, the
// samples exactly as the mixer produced them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace audio_play {

inline constexpr std::size_t kWavHeaderBytes = 44;
inline constexpr std::uint32_t kWavFrameBytes = 4; // 16-bit left and right

// RIFF sizes are 32 bits and count the 36 header bytes after the size field: the most
// sample bytes one WAV file holds, in whole frames (about 6 h 45 min).
inline constexpr std::uint32_t kMaxWavDataBytes =
    (0xFFFFFFFFu - 36u) / kWavFrameBytes * kWavFrameBytes;

// The header of a WAV file whose sample data is dataBytes long (whole frames).
std::array<unsigned char, kWavHeaderBytes> wavHeader(std::uint32_t dataBytes);

// How many bytes of a capture of captureBytes go into the WAV file: whole frames
// only, at most kMaxWavDataBytes.
std::uint32_t wavDataBytes(std::uint64_t captureBytes);

} // namespace audio_play
